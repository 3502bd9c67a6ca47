#pragma once

// One display of the stand-in: a window's swap chain in the real host, here a
// frame in memory that the graphics thread clears and hands to the draw callbacks.

#include <standin/ObsStandin.hpp>

#include <graphics/graphics.h>

#include <QImage>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace standin::detail {

using DrawCallback = void (*)(void *param, uint32_t cx, uint32_t cy);

class Display {
public:
	Display(const gs_init_data &data, uint32_t background);
	Display(const Display &) = delete;
	Display &operator=(const Display &) = delete;

	void resize(uint32_t cx, uint32_t cy);
	void size(uint32_t *cx, uint32_t *cy) const;
	void setEnabled(bool enabled);
	bool enabled() const;
	void setBackground(uint32_t color);

	// Both wait while the display's callbacks are running, as the host's do.
	void addDrawCallback(DrawCallback draw, void *param);
	void removeDrawCallback(DrawCallback draw, void *param);
	int drawCallbackCount() const { return callbackCount; }

	// One frame, on the rendering thread: clear to the background colour, then
	// call every draw callback with the display's size. Nothing while disabled.
	void render();

	DisplayInfo info() const;
	QImage frame() const;

private:
	struct Callback {
		DrawCallback draw;
		void *param;
		bool operator==(const Callback &other) const { return draw == other.draw && param == other.param; }
	};

	bool registered(const Callback &callback) const;
	void drawCallbacks(QImage &image, uint32_t cx, uint32_t cy);

	const uint32_t windowId;
	void *const platformDisplay;

	// Size, colour and switch, and what inspection reads; never held while drawing.
	mutable std::mutex infoMutex;
	uint32_t width;
	uint32_t height;
	uint32_t background;
	bool isEnabled = true;
	QImage lastFrame;
	DrawRecord lastDraw;
	long framesRendered = 0;
	long callbackInvocations = 0;

	// Held while the callbacks run; recursive so that a callback may add or
	// remove callbacks of its own display.
	mutable std::recursive_mutex drawMutex;
	std::vector<Callback> callbacks;
	std::atomic<int> callbackCount{0};
};

} // namespace standin::detail

// The public handle type is the stand-in's display.
struct obs_display : standin::detail::Display {
	using Display::Display;
};
