#pragma once

// The host's graphics thread: renders every enabled display about 60 times a
// second until stopped, and counts frames for the tests that wait on them.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace standin::detail {

class GraphicsThread {
public:
	static GraphicsThread &instance();
	~GraphicsThread();
	GraphicsThread(const GraphicsThread &) = delete;
	GraphicsThread &operator=(const GraphicsThread &) = delete;

	void start();
	void stop();
	bool running() const;
	// Paced: about 60 frames a second. Unpaced: each frame starts as soon as the last one ends.
	void setPaced(bool on);
	// Waits for n frames begun after the call; returns early if the thread stops.
	void waitFrames(int n);

private:
	GraphicsThread();
	void run();

	mutable std::mutex mutex;
	std::condition_variable changed;
	std::thread thread;
	bool stopRequested = false;
	bool active = false;
	bool paced = true;
	long framesStarted = 0;
	long framesCompleted = 0;
};

} // namespace standin::detail
