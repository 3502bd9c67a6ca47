/*
 * Runs frames on one background thread between start and stop. A single mutex guards the flags and
 * frame counters, and one condition variable wakes both the pause between frames and the callers
 * of waitFrames.
 */
#include "GraphicsThread.hpp"

#include "DisplayRegistry.hpp"

#include <chrono>

namespace standin::detail {

namespace {

constexpr std::chrono::microseconds framePeriod(16667);

} // namespace

GraphicsThread &GraphicsThread::instance()
{
	static GraphicsThread graphics;
	return graphics;
}

GraphicsThread::GraphicsThread()
{
	// Constructed first, so the registry outlives a thread still running at exit.
	DisplayRegistry::instance();
}

GraphicsThread::~GraphicsThread()
{
	stop();
}

void GraphicsThread::start()
{
	std::lock_guard lock(mutex);
	if (active)
		return;
	stopRequested = false;
	active = true;
	thread = std::thread(&GraphicsThread::run, this);
}

void GraphicsThread::stop()
{
	std::thread finished;
	{
		std::lock_guard lock(mutex);
		if (!active)
			return;
		stopRequested = true;
		finished = std::move(thread);
	}
	changed.notify_all();
	// Joined without the mutex, because run must take it again to finish its frame. Until then
	// active stays true, so a start in between does nothing.
	finished.join();

	std::lock_guard lock(mutex);
	active = false;
	changed.notify_all();
}

bool GraphicsThread::running() const
{
	std::lock_guard lock(mutex);
	return active && !stopRequested;
}

void GraphicsThread::setPaced(bool on)
{
	std::lock_guard lock(mutex);
	paced = on;
	changed.notify_all();
}

void GraphicsThread::waitFrames(int n)
{
	std::unique_lock lock(mutex);
	// With 5 frames started and 4 completed, n = 1 gives 6, so the frame in progress does not
	// count.
	const long target = framesStarted + n;
	changed.wait(lock, [&] { return framesCompleted >= target || !active || stopRequested; });
}

void GraphicsThread::run()
{
	auto next = std::chrono::steady_clock::now();
	std::unique_lock lock(mutex);
	while (!stopRequested) {
		++framesStarted;
		lock.unlock();
		DisplayRegistry::instance().renderAll();
		lock.lock();
		++framesCompleted;
		changed.notify_all();

		// Keep the frame rhythm; after a long frame start the next one at once.
		next += framePeriod;
		const auto now = std::chrono::steady_clock::now();
		// A 10 ms frame leaves about 6.7 ms to wait; after a 20 ms one the schedule restarts from
		// now, so no burst follows.
		if (next < now || !paced)
			next = now;
		changed.wait_until(lock, next, [&] { return stopRequested; });
	}
}

} // namespace standin::detail
