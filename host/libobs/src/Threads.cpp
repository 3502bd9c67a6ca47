// Which thread is the host's user-interface thread, and the check that calls the
// real host allows only there are made there.
#include "Internal.hpp"

#include <standin/ObsStandin.hpp>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

std::mutex uiThreadMutex;
std::thread::id uiThread;
bool uiThreadMarked = false;
std::atomic<int> violations{0};

} // namespace

namespace standin {

void markUiThread()
{
	std::lock_guard<std::mutex> lock(uiThreadMutex);
	uiThread = std::this_thread::get_id();
	uiThreadMarked = true;
}

bool onUiThread()
{
	std::lock_guard<std::mutex> lock(uiThreadMutex);
	return uiThreadMarked && uiThread == std::this_thread::get_id();
}

int threadViolations()
{
	return violations;
}

void resetThreadViolations()
{
	violations = 0;
}

} // namespace standin

namespace standin::detail {

void checkUiThread(const char *call)
{
	if (standin::onUiThread())
		return;
	violations++;
	blog(LOG_ERROR, "[standin] thread: %s called off the UI thread", call);
}

} // namespace standin::detail
