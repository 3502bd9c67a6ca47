/*
 * Gives the graphics tests their surroundings: native windows with displays on them, draw
 * callbacks, a thread gate and an exact pixel check. SetUp and TearDown both stop the graphics
 * thread and return to one video mix, so each test starts from the same state. Displays made
 * through createDisplay are kept in a list, and whatever a test has not destroyed itself is
 * destroyed in TearDown, which then expects no display or draw callback to be left.
 */
#include "GraphicsFixture.hpp"

#include <obs-nix-platform.h>

#include <algorithm>

void PrintTo(const QRect &rect, std::ostream *os)
{
	*os << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}

void PrintTo(const QSize &size, std::ostream *os)
{
	*os << size.width() << " x " << size.height();
}

void DrawFunction::draw(void *param, uint32_t cx, uint32_t cy)
{
	static_cast<DrawFunction *>(param)->body(cx, cy);
}

void Gate::open()
{
	{
		std::lock_guard lock(mutex);
		isOpen = true;
	}
	// Notified after the lock is released, so a woken thread does not run straight into a held
	// mutex.
	opened.notify_all();
}

void Gate::wait()
{
	std::unique_lock lock(mutex);
	// The condition covers a gate opened before the wait, which returns at once, and wake-ups
	// without a notification.
	opened.wait(lock, [this] { return isOpen; });
}

HostScene::HostScene(const char *name, uint32_t width, uint32_t height, uint32_t color)
	: source(standin::createScene(name, width, height, color))
{
}

HostScene::~HostScene()
{
	standin::hostRelease(source);
}

// The size passed in is ignored; the rectangle and ortho extent come from the object. State is
// restored in the reverse order of its saving, so the next callback finds it unchanged.
void FitDraw::draw(void *param, uint32_t, uint32_t)
{
	auto *self = static_cast<FitDraw *>(param);
	gs_viewport_push();
	gs_projection_push();
	const bool previous = gs_set_linear_srgb(true);
	gs_ortho(0.0f, self->orthoRight, 0.0f, self->orthoBottom, -100.0f, 100.0f);
	gs_set_viewport(self->viewport.x(), self->viewport.y(), self->viewport.width(), self->viewport.height());
	if (self->mainTexture)
		obs_render_main_texture();
	else
		obs_source_video_render(self->source);
	gs_set_linear_srgb(previous);
	gs_projection_pop();
	gs_viewport_pop();
}

::testing::AssertionResult frameShows(const QImage &frame, const QRect &rect, QRgb inside, QRgb outside)
{
	if (frame.isNull())
		return ::testing::AssertionFailure() << "no frame rendered";
	long wrong = 0;
	QString first;
	for (int y = 0; y < frame.height(); ++y) {
		for (int x = 0; x < frame.width(); ++x) {
			// QRect::contains includes the edges: a rect at 0 of width 4 covers x from 0 to 3.
			const QRgb expected = rect.contains(x, y) ? inside : outside;
			const QRgb actual = frame.pixel(x, y);
			if (actual == expected)
				continue;
			// All wrong pixels are counted, but only the first is described, to keep the message
			// short.
			if (wrong++ == 0)
				first = QString("(%1, %2) is %3, expected %4")
						.arg(x)
						.arg(y)
						.arg(actual, 8, 16, QChar('0'))
						.arg(expected, 8, 16, QChar('0'));
		}
	}
	if (wrong == 0)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << wrong << " wrong pixels, first " << first.toStdString();
}

void GraphicsFixture::SetUp()
{
	standin::stopGraphics();
	standin::setVideoMixes(1);
	standin::resetDisplayViolations();
	standin::resetThreadViolations();
}

void GraphicsFixture::TearDown()
{
	standin::stopGraphics();
	standin::setVideoMixes(1);
	// Displays go before the windows whose ids they were created with.
	for (obs_display_t *display : owned)
		obs_display_destroy(display);
	owned.clear();
	windows.clear();
	const standin::Outstanding left = standin::outstanding();
	EXPECT_EQ(left.displays, 0);
	EXPECT_EQ(left.drawCallbacks, 0);
}

QWidget *GraphicsFixture::nativeWindow(int width, int height)
{
	auto window = std::make_unique<QWidget>();
	window->setAttribute(Qt::WA_NativeWindow);
	window->resize(width, height);
	window->show();
	windows.push_back(std::move(window));
	return windows.back().get();
}

gs_init_data GraphicsFixture::initData(QWidget *window, uint32_t cx, uint32_t cy) const
{
	gs_init_data data = {};
	data.window.id = static_cast<uint32_t>(window->winId());
	data.window.display = obs_get_nix_platform_display();
	data.cx = cx;
	data.cy = cy;
	data.format = GS_BGRA;
	data.zsformat = GS_ZS_NONE;
	return data;
}

obs_display_t *GraphicsFixture::createDisplay(uint32_t cx, uint32_t cy, uint32_t background)
{
	const gs_init_data data = initData(nativeWindow(static_cast<int>(cx), static_cast<int>(cy)), cx, cy);
	obs_display_t *display = obs_display_create(&data, background);
	// A failed creation returns null to the test and is not listed for destruction.
	if (display)
		owned.push_back(display);
	return display;
}

void GraphicsFixture::destroyDisplay(obs_display_t *display)
{
	// Taken off the list first, or TearDown would destroy it a second time. Its window stays until
	// then.
	owned.erase(std::remove(owned.begin(), owned.end(), display), owned.end());
	obs_display_destroy(display);
}
