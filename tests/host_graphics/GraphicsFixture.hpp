#pragma once

// Displays of the libobs stand-in on native windows of real widgets, drawn by
// test callbacks; the graphics thread is stopped unless a test starts it, and
// each frame renders one video mix unless a test asks for more.

#include <standin/ObsStandin.hpp>

#include <QImage>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

constexpr uint32_t kBackground = 0xff181818;

// Readable failure messages for the Qt geometry the tests compare.
void PrintTo(const QRect &rect, std::ostream *os);
void PrintTo(const QSize &size, std::ostream *os);

// A draw callback made of a function object; the object is the callback's param.
struct DrawFunction {
	std::function<void(uint32_t cx, uint32_t cy)> body;
	static void draw(void *param, uint32_t cx, uint32_t cy);
};

// A one-way gate between threads.
class Gate {
public:
	void open();
	void wait();

private:
	std::mutex mutex;
	std::condition_variable opened;
	bool isOpen = false;
};

// A scene held by the host for the length of a test.
class HostScene {
public:
	HostScene(const char *name, uint32_t width, uint32_t height, uint32_t color);
	~HostScene();
	HostScene(const HostScene &) = delete;
	HostScene &operator=(const HostScene &) = delete;
	obs_source_t *get() const { return source; }

private:
	obs_source_t *source;
};

// The draw sequence of a letter-boxing preview: push viewport and projection,
// linear sRGB on, ortho and viewport as given, render, restore everything.
struct FitDraw {
	obs_source_t *source = nullptr; // drawn with obs_source_video_render unless mainTexture
	bool mainTexture = false;
	float orthoRight = 1920.0f, orthoBottom = 1080.0f;
	QRect viewport;
	static void draw(void *param, uint32_t cx, uint32_t cy);
};

// Whether the frame holds `inside` exactly in rect and `outside` everywhere else.
::testing::AssertionResult frameShows(const QImage &frame, const QRect &rect, QRgb inside, QRgb outside);

class GraphicsFixture : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// A shown, native widget of the given size and its window id.
	QWidget *nativeWindow(int width, int height);
	gs_init_data initData(QWidget *window, uint32_t cx, uint32_t cy) const;
	// A display on a fresh native window; destroyed at the end of the test unless
	// the test destroys it with destroyDisplay.
	obs_display_t *createDisplay(uint32_t cx, uint32_t cy, uint32_t background = kBackground);
	void destroyDisplay(obs_display_t *display);

private:
	std::vector<std::unique_ptr<QWidget>> windows;
	std::vector<obs_display_t *> owned;
};
