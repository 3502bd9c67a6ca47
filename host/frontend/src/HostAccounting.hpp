#pragma once

// What the tests read back from the host and the real host does not keep: the
// frontend events sent, the frontend API calls made, the saves requested and
// the Multiview refreshes run.

#include <obs-frontend-api.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace standin::frontend {

class HostAccounting {
public:
	// Frontend API calls, counted on the UI thread while the host runs.
	void countCall(const char *function);
	// The calls of one function by name, or of all of them for an empty name.
	int calls(const std::string &function) const;

	void countSaveRequest() { ++saves; }
	int saveRequests() const { return saves; }

	void countMultiviewRefresh() { ++refreshes; }
	int multiviewRefreshes() const { return refreshes; }

	// Events are noted on the UI thread and may be read from any thread.
	void noteEvent(obs_frontend_event event);
	std::vector<obs_frontend_event> events() const;
	void clearEvents();

private:
	std::map<std::string, int> callsByName;
	int callsTotal = 0;
	int saves = 0;
	int refreshes = 0;
	mutable std::mutex eventsMutex;
	std::vector<obs_frontend_event> sent;
};

} // namespace standin::frontend
