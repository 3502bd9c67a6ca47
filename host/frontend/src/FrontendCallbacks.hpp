#pragma once

// The frontend's event and save callbacks. Both lists run newest registered
// first, as the real host does; a callback removed while a dispatch is running
// is not called any more by that dispatch.

#include <obs-frontend-api.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace standin::frontend {

class FrontendCallbacks {
public:
	void addEvent(obs_frontend_event_cb callback, void *data);
	void removeEvent(obs_frontend_event_cb callback, void *data);
	void addSave(obs_frontend_save_cb callback, void *data);
	void removeSave(obs_frontend_save_cb callback, void *data);

	void sendEvent(obs_frontend_event event);
	void runSave(obs_data_t *saveData, bool saving);

	int eventCount() const;
	int saveCount() const;
	// Forgets every callback (the module that registered them is gone).
	void clear();

private:
	template <typename Callback> struct Entry {
		Callback callback;
		void *data;
		uint64_t id;
	};
	using EventEntry = Entry<obs_frontend_event_cb>;
	using SaveEntry = Entry<obs_frontend_save_cb>;

	template <typename Callback> void add(std::vector<Entry<Callback>> &list, Callback callback, void *data);
	template <typename Callback> void remove(std::vector<Entry<Callback>> &list, Callback callback, void *data);
	template <typename Callback, typename Call>
	void dispatch(const std::vector<Entry<Callback>> &list, const Call &call);
	template <typename Callback> bool registered(const std::vector<Entry<Callback>> &list, uint64_t id) const;

	mutable std::recursive_mutex mutex;
	std::vector<EventEntry> events;
	std::vector<SaveEntry> saves;
	uint64_t nextId = 1;
};

} // namespace standin::frontend
