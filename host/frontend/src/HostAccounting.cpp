/*
 * Keeps running call counters and a log of events in the order noted; a mutex guards the event log
 * but not the counters, so those need a single thread.
 */
#include "HostAccounting.hpp"

namespace standin::frontend {

void HostAccounting::countCall(const char *function)
{
	++callsByName[function];
	++callsTotal;
}

int HostAccounting::calls(const std::string &function) const
{
	if (function.empty())
		return callsTotal;
	// Looked up with find, so asking for an uncounted name gives 0 without adding an entry.
	auto found = callsByName.find(function);
	return found == callsByName.end() ? 0 : found->second;
}

void HostAccounting::noteEvent(obs_frontend_event event)
{
	std::lock_guard lock(eventsMutex);
	sent.push_back(event);
}

std::vector<obs_frontend_event> HostAccounting::events() const
{
	std::lock_guard lock(eventsMutex);
	return sent;
}

void HostAccounting::clearEvents()
{
	std::lock_guard lock(eventsMutex);
	sent.clear();
}

} // namespace standin::frontend
