#include "MainTexture.hpp"

#include "GraphicsContext.hpp"
#include "SoftwareRenderer.hpp"

#include <obs.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace standin::detail {

namespace {

struct RenderedCallback {
	void (*rendered)(void *param);
	void *param;
	// The function and its parameter together identify a registration, so one function can serve
	// several objects.
	bool operator==(const RenderedCallback &other) const
	{
		return rendered == other.rendered && param == other.param;
	}
};

struct TickCallback {
	void (*tick)(void *param, float seconds);
	void *param;
	bool operator==(const TickCallback &other) const { return tick == other.tick && param == other.param; }
};

// Held while the callbacks run, as the host's draw callback lock: removing a
// callback waits for a pass in progress.
std::mutex callbacksMutex;
std::vector<RenderedCallback> callbacks;
std::vector<TickCallback> tickCallbacks;
// Atomic, so a callback can read the time while callbacksMutex is held by the pass that runs it.
std::atomic<uint64_t> frameTime{0};

constexpr uint64_t frameInterval = 16666667; // ns, at the 60 fps the video info reports
std::atomic<int> mixes{1};

// One mix: the program's canvas is the render target (nothing reads it back
// here), then the main rendered callbacks, under the lock as the host holds its
// own for each mix.
void renderMix()
{
	std::lock_guard lock(callbacksMutex);
	if (callbacks.empty())
		return;
	QImage canvas;
	SoftwareRenderer renderer(canvas, 0, 0);
	// A callback may remove others: skip those from then on.
	const std::vector<RenderedCallback> pending = callbacks;
	for (const RenderedCallback &callback : pending)
		if (std::find(callbacks.begin(), callbacks.end(), callback) != callbacks.end())
			callback.rendered(callback.param);
}

} // namespace

void tickFrame()
{
	// Moved on before the callbacks, so they see the new frame's time: 16666667 in the first
	// frame, 33333334 in the second.
	frameTime += frameInterval;
	std::lock_guard lock(callbacksMutex);
	const std::vector<TickCallback> pending = tickCallbacks;
	for (const TickCallback &callback : pending)
		if (std::find(tickCallbacks.begin(), tickCallbacks.end(), callback) != tickCallbacks.end())
			callback.tick(callback.param, static_cast<float>(frameInterval) / 1e9f);
}

long liveTickCallbacks()
{
	std::lock_guard lock(callbacksMutex);
	return static_cast<long>(tickCallbacks.size());
}

void renderMainTexture()
{
	const int count = mixes;
	for (int mix = 0; mix < count; ++mix)
		renderMix();
}

long liveRenderedCallbacks()
{
	std::lock_guard lock(callbacksMutex);
	return static_cast<long>(callbacks.size());
}

} // namespace standin::detail

void standin::setVideoMixes(int count)
{
	detail::mixes = std::max(count, 1);
}

using namespace standin::detail;

void obs_add_main_rendered_callback(void (*rendered)(void *param), void *param)
{
	std::lock_guard lock(callbacksMutex);
	// Duplicates are kept: a pair added twice runs twice a frame and needs two removals.
	callbacks.push_back(RenderedCallback{rendered, param});
}

void obs_remove_main_rendered_callback(void (*rendered)(void *param), void *param)
{
	std::lock_guard lock(callbacksMutex);
	// Takes out the first match only; a pair that was not registered is ignored.
	auto it = std::find(callbacks.begin(), callbacks.end(), RenderedCallback{rendered, param});
	if (it != callbacks.end())
		callbacks.erase(it);
}

void obs_add_tick_callback(void (*tick)(void *param, float seconds), void *param)
{
	std::lock_guard lock(callbacksMutex);
	tickCallbacks.push_back(TickCallback{tick, param});
}

void obs_remove_tick_callback(void (*tick)(void *param, float seconds), void *param)
{
	std::lock_guard lock(callbacksMutex);
	auto it = std::find(tickCallbacks.begin(), tickCallbacks.end(), TickCallback{tick, param});
	if (it != tickCallbacks.end())
		tickCallbacks.erase(it);
}

// Stays the same from one tickFrame to the next, so equal values mean the same frame.
uint64_t obs_get_video_frame_time(void)
{
	return frameTime;
}

uint64_t obs_get_frame_interval_ns(void)
{
	return frameInterval;
}
