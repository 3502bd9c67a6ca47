// Displays over their life: creation checks, the switch, size changes, the
// graphics thread, removal of callbacks while they run, and the accounting.

#include "GraphicsFixture.hpp"

#include <obs-nix-platform.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class DisplayLifecycle : public GraphicsFixture {
protected:
	void TearDown() override
	{
		// The platform display and the creation failure are settings that outlast a test, so they
		// are put back here even when a test stops at a failed ASSERT.
		obs_set_nix_platform_display(nullptr);
		standin::setDisplayCreationFails(false);
		GraphicsFixture::TearDown();
	}
};

TEST_F(DisplayLifecycle, CreationChecksTheWindowAndPlatformDisplay)
{
	int platformDisplay = 0, otherDisplay = 0;
	// The addresses of two locals serve as platform displays and are compared as pointers; what
	// they point to does not matter.
	obs_set_nix_platform_display(&platformDisplay);

	struct Case {
		const char *name;
		std::function<void(gs_init_data &)> change;
		bool created;
	};
	const Case cases[] = {
		{"live native window", [](gs_init_data &) {}, true},
		{"another platform display", [&](gs_init_data &data) { data.window.display = &otherDisplay; }, true},
		{"no window", [](gs_init_data &data) { data.window.id = 0; }, false},
		{"window of a deleted widget",
		 [](gs_init_data &data) {
			 QWidget gone;
			 gone.setAttribute(Qt::WA_NativeWindow);
			 // winId() gives the widget a real window, which goes away with the widget when this
			 // function returns, so the id is stale by the time of the creation.
			 data.window.id = static_cast<uint32_t>(gone.winId());
		 },
		 false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		standin::resetDisplayViolations();
		gs_init_data data = initData(nativeWindow(32, 32), 32, 32);
		c.change(data);
		const long createdBefore = standin::displaysCreated();
		obs_display_t *display = obs_display_create(&data, kBackground);
		EXPECT_EQ(display != nullptr, c.created);
		EXPECT_EQ(standin::displaysCreated() - createdBefore, c.created ? 1 : 0);
		// Another platform display is the middle case: the display is created, yet one violation
		// is counted. The two bad windows give no display and one violation.
		const bool faultless = c.created && data.window.display == &platformDisplay;
		EXPECT_EQ(standin::displayViolations(), faultless ? 0 : 1);
		if (display) {
			const standin::DisplayInfo info = standin::displayInfo(display);
			EXPECT_EQ(info.windowId, data.window.id);
			EXPECT_EQ(info.platformDisplay, data.window.display);
			EXPECT_EQ(QSize(info.width, info.height), QSize(32, 32));
			EXPECT_TRUE(info.enabled);
			obs_display_destroy(display);
		}
	}
	EXPECT_EQ(standin::threadViolations(), 0);
}

TEST_F(DisplayLifecycle, CreationAndDestructionOffTheUiThreadAreViolations)
{
	const gs_init_data data = initData(nativeWindow(32, 32), 32, 32);
	obs_display_t *display = nullptr;
	// The display comes straight from obs_display_create instead of createDisplay, so the fixture
	// does not own it and the test has to destroy it. Joining at once makes the pointer written by
	// the thread readable here.
	std::thread([&] { display = obs_display_create(&data, kBackground); }).join();
	ASSERT_NE(display, nullptr);
	EXPECT_EQ(standin::threadViolations(), 1);
	std::thread([&] { obs_display_destroy(display); }).join();
	// The calls are carried out on the wrong thread all the same; each adds one violation.
	EXPECT_EQ(standin::threadViolations(), 2);
	EXPECT_EQ(standin::outstanding().displays, 0);
	standin::resetThreadViolations();
}

TEST_F(DisplayLifecycle, CreationCanBeMadeToFail)
{
	standin::setDisplayCreationFails(true);
	const long createdBefore = standin::displaysCreated();
	// A failed creation gives null, leaves the counter alone and gives the fixture nothing to
	// destroy.
	EXPECT_EQ(createDisplay(32, 32), nullptr);
	EXPECT_EQ(standin::displaysCreated(), createdBefore);
	EXPECT_EQ(standin::outstanding().displays, 0);
	standin::setDisplayCreationFails(false);
	EXPECT_NE(createDisplay(32, 32), nullptr);
	EXPECT_EQ(standin::displaysCreated(), createdBefore + 1);
}

TEST_F(DisplayLifecycle, DisplaysAndCallbacksAreAccounted)
{
	DrawFunction draw{[](uint32_t, uint32_t) {}};
	obs_display_t *first = createDisplay(10, 10);
	obs_display_t *second = createDisplay(20, 20);
	obs_display_add_draw_callback(first, DrawFunction::draw, &draw);
	obs_display_add_draw_callback(second, DrawFunction::draw, &draw);
	// The same pair of function and param is registered a second time and counts again: 1 on the
	// first display plus 2 on the second make 3.
	obs_display_add_draw_callback(second, DrawFunction::draw, &draw);

	standin::Outstanding now = standin::outstanding();
	EXPECT_EQ(now.displays, 2);
	EXPECT_EQ(now.drawCallbacks, 3);
	const std::vector<standin::DisplayInfo> live = standin::displays();
	ASSERT_EQ(live.size(), 2u);
	EXPECT_EQ(live[0].display, first);
	EXPECT_EQ(live[1].display, second);
	EXPECT_EQ(live[1].drawCallbacks, 2);

	// A removal takes away one registration of the pair.
	obs_display_remove_draw_callback(second, DrawFunction::draw, &draw);
	EXPECT_EQ(standin::outstanding().drawCallbacks, 2);
	obs_display_remove_draw_callback(first, DrawFunction::draw, &draw);
	destroyDisplay(first);
	now = standin::outstanding();
	EXPECT_EQ(now.displays, 1);
	EXPECT_EQ(now.drawCallbacks, 1);
	// The stale pointer serves as a key; a display that is gone gives an info whose display is
	// null.
	EXPECT_EQ(standin::displayInfo(first).display, nullptr);

	// A call on a destroyed display is caught, not carried out.
	standin::resetDisplayViolations();
	obs_display_resize(first, 5, 5);
	EXPECT_EQ(standin::displayViolations(), 1);

	// Destroying a display drops the callbacks still registered on it.
	destroyDisplay(second);
	now = standin::outstanding();
	EXPECT_EQ(now.displays, 0);
	EXPECT_EQ(now.drawCallbacks, 0);
}

TEST_F(DisplayLifecycle, DisabledDisplaysAreNotRendered)
{
	std::atomic<int> calls{0};
	DrawFunction draw{[&](uint32_t, uint32_t) { ++calls; }};
	obs_display_t *shown = createDisplay(16, 16);
	obs_display_t *hidden = createDisplay(16, 16);
	obs_display_add_draw_callback(shown, DrawFunction::draw, &draw);
	obs_display_add_draw_callback(hidden, DrawFunction::draw, &draw);
	obs_display_set_enabled(hidden, false);
	EXPECT_FALSE(obs_display_enabled(hidden));

	standin::renderFrame();
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(standin::displayInfo(shown).framesRendered, 1);
	EXPECT_EQ(standin::displayInfo(hidden).framesRendered, 0);
	EXPECT_TRUE(standin::displayFrame(hidden).isNull());

	obs_display_set_enabled(hidden, true);
	EXPECT_TRUE(obs_display_enabled(hidden));
	standin::renderFrame();
	// One call from the first frame plus one for each of the two displays in the second.
	EXPECT_EQ(calls, 3);
	EXPECT_EQ(standin::displayInfo(hidden).callbackInvocations, 1);
	EXPECT_FALSE(standin::displayFrame(hidden).isNull());

	// draw is a local and ends before TearDown destroys the displays, so its registrations have to
	// go first.
	obs_display_remove_draw_callback(shown, DrawFunction::draw, &draw);
	obs_display_remove_draw_callback(hidden, DrawFunction::draw, &draw);
}

TEST_F(DisplayLifecycle, ResizeChangesFrameAndCallbackSize)
{
	std::vector<QSize> sizes;
	DrawFunction draw{[&](uint32_t cx, uint32_t cy) { sizes.emplace_back(cx, cy); }};
	obs_display_t *display = createDisplay(40, 30);
	obs_display_add_draw_callback(display, DrawFunction::draw, &draw);
	standin::renderFrame();
	obs_display_resize(display, 64, 48);
	uint32_t cx = 0, cy = 0;
	obs_display_size(display, &cx, &cy);
	EXPECT_EQ(QSize(cx, cy), QSize(64, 48));
	standin::renderFrame();

	EXPECT_EQ(sizes, (std::vector<QSize>{{40, 30}, {64, 48}}));
	EXPECT_EQ(standin::displayFrame(display).size(), QSize(64, 48));
	// An empty rectangle contains no pixel, so all 64 x 48 pixels are held to the background and
	// the inside colour is unused.
	EXPECT_TRUE(frameShows(standin::displayFrame(display), QRect(), 0, 0xff181818));
	obs_display_remove_draw_callback(display, DrawFunction::draw, &draw);
}

TEST_F(DisplayLifecycle, GraphicsThreadRendersContinuously)
{
	std::atomic<long> calls{0};
	// Starts as true and is cleared by a call on the test's thread, so one wrong call among many
	// is enough to fail.
	std::atomic<bool> onOtherThread{true};
	const std::thread::id uiThread = std::this_thread::get_id();
	DrawFunction draw{[&](uint32_t, uint32_t) {
		++calls;
		if (std::this_thread::get_id() == uiThread)
			onOtherThread = false;
	}};
	obs_display_t *display = createDisplay(16, 16);
	obs_display_add_draw_callback(display, DrawFunction::draw, &draw);

	standin::startGraphics();
	EXPECT_TRUE(standin::graphicsRunning());
	standin::waitFrames(3);
	EXPECT_GE(calls, 3);
	EXPECT_TRUE(onOtherThread);
	EXPECT_GE(standin::displayInfo(display).framesRendered, 3);

	standin::stopGraphics();
	EXPECT_FALSE(standin::graphicsRunning());
	// Read after the stop, when no frame is running that could still add to it.
	const long stoppedAt = calls;
	standin::waitFrames(1); // returns at once with the thread stopped
	EXPECT_EQ(calls, stoppedAt);
	obs_display_remove_draw_callback(display, DrawFunction::draw, &draw);
}

// A callback held inside a frame; once its removal has returned it must
// already have finished and never be called again.
TEST_F(DisplayLifecycle, RemovalWaitsForTheRunningCallback)
{
	struct Case {
		const char *name;
		bool destroy; // remove the callback by destroying its display
	};
	const Case cases[] = {{"remove_draw_callback", false}, {"display_destroy", true}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A gate stays open once opened, so every case needs its own pair.
		Gate entered, release;
		std::atomic<bool> finished{false}, removed{false};
		std::atomic<int> callsAfterRemoval{0};
		DrawFunction draw{[&](uint32_t, uint32_t) {
			if (removed)
				++callsAfterRemoval;
			// The first call reports that it is inside the frame and then blocks; later calls pass
			// straight through both open gates.
			entered.open();
			release.wait();
			finished = true;
		}};
		obs_display_t *display = createDisplay(16, 16);
		obs_display_add_draw_callback(display, DrawFunction::draw, &draw);
		standin::startGraphics();
		entered.wait();

		// The delay gives a removal that does not wait the time to return early;
		// a correct one returns after the release whatever the delay.
		std::thread releaser([&] {
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
			release.open();
		});
		// A correct removal blocks this thread until the callback ends, so the release has to come
		// from the other thread; opening the gate here after the removal would deadlock.
		if (c.destroy)
			destroyDisplay(display);
		else
			obs_display_remove_draw_callback(display, DrawFunction::draw, &draw);
		// Set after the removal has returned, so a call that still begins later counts itself.
		removed = true;
		EXPECT_TRUE(finished);
		releaser.join();

		// Gives a callback that was wrongly kept three frames in which to be called.
		standin::waitFrames(3);
		EXPECT_EQ(callsAfterRemoval, 0);
		standin::stopGraphics();
		if (!c.destroy) {
			EXPECT_EQ(standin::displayInfo(display).drawCallbacks, 0);
			destroyDisplay(display);
		}
	}
}

TEST_F(DisplayLifecycle, CallbackRemovedDuringAFrameIsNotCalledInIt)
{
	int laterCalls = 0;
	obs_display_t *display = createDisplay(16, 16);
	DrawFunction later{[&](uint32_t, uint32_t) { ++laterCalls; }};
	DrawFunction remover{
		[&](uint32_t, uint32_t) { obs_display_remove_draw_callback(display, DrawFunction::draw, &later); }};
	// Registration order matters: the remover has to run before later, or later would already have
	// been called in this frame. That renderFrame returns also shows that a removal from within a
	// callback does not wait for the frame it is in.
	obs_display_add_draw_callback(display, DrawFunction::draw, &remover);
	obs_display_add_draw_callback(display, DrawFunction::draw, &later);
	standin::renderFrame();
	EXPECT_EQ(laterCalls, 0);
	EXPECT_EQ(standin::displayInfo(display).drawCallbacks, 1);
	obs_display_remove_draw_callback(display, DrawFunction::draw, &remover);
}

} // namespace
