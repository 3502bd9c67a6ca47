#pragma once

#include "preview/PreviewSurface.hpp"

#include <standin/ObsStandin.hpp>

#include <QImage>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// A stand-in reset before each test, frames drawn on the test's own thread;
// after each test everything the plug-in's objects took from the host must
// have been given back.
class StandinTest : public ::testing::Test {
protected:
	static constexpr QRgb background = 0xff181818;

	void SetUp() override;
	void TearDown() override;

	// A scene the host owns (released after the test).
	obs_source_t *makeScene(const char *name, uint32_t width = 1920, uint32_t height = 1080,
				uint32_t color = 0xff2e86de);
	// One frame drawn on this thread, and what it posted to the UI thread taken.
	static void frame();
	// Every pixel of `frame` is `inside` within `viewport` and the background elsewhere.
	static ::testing::AssertionResult letterboxed(const QImage &frame, const QRect &viewport, QRgb inside);

	long displaysBefore = 0;

private:
	std::vector<obs_source_t *> scenes;
};

// A surface placed in a top-level window as its owner places it.
class SurfaceTest : public StandinTest {
protected:
	void TearDown() override;

	// A surface of the given widget size in `window` (created if the test did
	// not set one), with no minimum size; the surface and window are shown if asked.
	PreviewSurface *makeSurface(QSize size, bool shown = true);
	// Events until the surface's window is on screen, and its display made.
	static void waitExposed(PreviewSurface *surface);
	// Binds a client reference of `scene` (null for none), as owners do.
	static void bind(PreviewSurface *surface, obs_source_t *scene, bool program = false);
	// The only live display, or null when there is none (a second one fails the test).
	static obs_display_t *onlyDisplay();
	// Renders one frame on this thread and returns the display's picture.
	static QImage renderOnce(obs_display_t *display);
	// What the last draw callback of the only display did.
	static standin::DrawRecord lastDraw();

	std::unique_ptr<QWidget> window;
};

// A graphics thread that renders frame after frame with no pause.
class FlatOutRenderer {
public:
	FlatOutRenderer()
		: thread([this] {
			  while (!stopRequested) {
				  standin::renderFrame();
				  ++frames;
			  }
		  })
	{
	}
	~FlatOutRenderer() { stop(); }

	void stop()
	{
		stopRequested = true;
		if (thread.joinable())
			thread.join();
	}
	long framesRendered() const { return frames; }

private:
	std::atomic<bool> stopRequested{false};
	std::atomic<long> frames{0};
	std::thread thread;
};
