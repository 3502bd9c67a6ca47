/*
 * Keeps two lists of callback and data pairs and calls their entries. Both lists share the same
 * add, remove and dispatch templates. One mutex guards the lists and the id counter; dispatch()
 * does not hold it while a callback runs, so another thread can register or remove meanwhile.
 */
#include "FrontendCallbacks.hpp"

#include <algorithm>

namespace standin::frontend {

template <typename Callback>
void FrontendCallbacks::add(std::vector<Entry<Callback>> &list, Callback callback, void *data)
{
	std::lock_guard lock(mutex);
	auto same = [&](const Entry<Callback> &e) { return e.callback == callback && e.data == data; };
	// The same callback with the same data is kept once; with different data it counts as another
	// entry.
	if (std::any_of(list.begin(), list.end(), same))
		return;
	// A fresh id each time means that a callback removed and added again during a dispatch no
	// longer matches its snapshot entry.
	list.push_back({callback, data, nextId++});
}

template <typename Callback>
void FrontendCallbacks::remove(std::vector<Entry<Callback>> &list, Callback callback, void *data)
{
	std::lock_guard lock(mutex);
	auto same = [&](const Entry<Callback> &e) { return e.callback == callback && e.data == data; };
	list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
}

template <typename Callback>
bool FrontendCallbacks::registered(const std::vector<Entry<Callback>> &list, uint64_t id) const
{
	std::lock_guard lock(mutex);
	return std::any_of(list.begin(), list.end(), [id](const Entry<Callback> &e) { return e.id == id; });
}

// Newest first, on a snapshot: callbacks may add or remove callbacks while they run.
template <typename Callback, typename Call>
void FrontendCallbacks::dispatch(const std::vector<Entry<Callback>> &list, const Call &call)
{
	std::vector<Entry<Callback>> snapshot;
	{
		std::lock_guard lock(mutex);
		snapshot = list;
	}
	for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
		// With A, B and C registered, C runs first. If C removes A, B still runs and A is skipped;
		// a D that C adds waits for the next dispatch.
		if (registered(list, it->id))
			call(*it);
	}
}

void FrontendCallbacks::addEvent(obs_frontend_event_cb callback, void *data)
{
	add(events, callback, data);
}

void FrontendCallbacks::removeEvent(obs_frontend_event_cb callback, void *data)
{
	remove(events, callback, data);
}

void FrontendCallbacks::addSave(obs_frontend_save_cb callback, void *data)
{
	add(saves, callback, data);
}

void FrontendCallbacks::removeSave(obs_frontend_save_cb callback, void *data)
{
	remove(saves, callback, data);
}

void FrontendCallbacks::sendEvent(obs_frontend_event event)
{
	dispatch(events, [event](const EventEntry &e) { e.callback(event, e.data); });
}

void FrontendCallbacks::runSave(obs_data_t *saveData, bool saving)
{
	dispatch(saves, [saveData, saving](const SaveEntry &e) { e.callback(saveData, saving, e.data); });
}

int FrontendCallbacks::eventCount() const
{
	std::lock_guard lock(mutex);
	return int(events.size());
}

int FrontendCallbacks::saveCount() const
{
	std::lock_guard lock(mutex);
	return int(saves.size());
}

void FrontendCallbacks::clear()
{
	std::lock_guard lock(mutex);
	// nextId keeps counting, so a snapshot still being dispatched cannot match entries added after
	// this.
	events.clear();
	saves.clear();
}

} // namespace standin::frontend
