#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// The real libobs of this machine, started on an X11 display with its OpenGL
// renderer and a 1920x1080 canvas, for the lifetime of the test program.
class RealObs {
public:
	static constexpr uint32_t canvasWidth = 1920;
	static constexpr uint32_t canvasHeight = 1080;

	RealObs() = default;
	~RealObs();
	RealObs(const RealObs &) = delete;
	RealObs &operator=(const RealObs &) = delete;

	// `x11Display` is the Xlib display of the application, as the host passes
	// its own. On failure returns false and describes why in `error`.
	bool start(void *x11Display, std::string &error);
	// Shuts libobs down; returns how many of its allocations are still alive.
	long shutdown();

	// The host's graphics thread, which calls every display's draw callbacks.
	std::thread::id graphicsThread() const { return graphics; }

	// Blocks until the graphics thread has finished `frames` whole frames that
	// began after the call; false if it stalls.
	bool waitFrames(int frames);

	static RealObs *current() { return instance; }

private:
	static void countFrame(void *data, uint32_t cx, uint32_t cy);

	static RealObs *instance;
	bool started = false;
	std::thread::id graphics;
	std::mutex frameMutex;
	std::condition_variable frameDone;
	uint64_t frames = 0;
};
