#pragma once

// What the tests read back from the host and the real host does not keep: the
// frontend events sent, the frontend API calls made, the saves requested, and
// the projectors, screenshots and filter windows the host opened or took.

#include <standin/Host.hpp>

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

	void noteProjector(ProjectorRequest projector) { projectors.push_back(std::move(projector)); }
	const std::vector<ProjectorRequest> &projectorsOpened() const { return projectors; }
	void noteScreenshot(std::string source) { screenshots.push_back(std::move(source)); }
	const std::vector<std::string> &screenshotsTaken() const { return screenshots; }
	void noteFilters(std::string source) { filters.push_back(std::move(source)); }
	const std::vector<std::string> &filtersOpened() const { return filters; }

	// Events are noted on the UI thread and may be read from any thread.
	void noteEvent(obs_frontend_event event);
	std::vector<obs_frontend_event> events() const;
	void clearEvents();

private:
	std::map<std::string, int> callsByName;
	int callsTotal = 0;
	int saves = 0;
	std::vector<ProjectorRequest> projectors;
	std::vector<std::string> screenshots; // source names
	std::vector<std::string> filters;     // source names
	mutable std::mutex eventsMutex;
	std::vector<obs_frontend_event> sent;
};

} // namespace standin::frontend
