// The host's profiler, as far as a module can call it: named spans. The
// stand-in keeps the names, so a test can find a module's work under its own.

#include <standin/ObsStandin.hpp>

#include <util/profiler.h>

#include <algorithm>
#include <mutex>

namespace {

std::mutex namesMutex;
std::vector<std::string> names;

} // namespace

void profile_start(const char *name)
{
	if (!name)
		return;
	std::lock_guard lock(namesMutex);
	if (std::find(names.begin(), names.end(), name) == names.end())
		names.push_back(name);
}

void profile_end(const char *) {}

std::vector<std::string> standin::profiledNames()
{
	std::lock_guard lock(namesMutex);
	return names;
}
