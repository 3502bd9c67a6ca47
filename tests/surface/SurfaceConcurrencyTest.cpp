// The graphics thread draws while the user-interface thread rebinds: frames
// finish on their own reference, nothing waits on host work under the
// surface's lock, and every reference and showing count ends balanced.
#include "SurfaceTest.hpp"

#include <obs.h>

#include <thread>

namespace {

TEST_F(SurfaceTest, RebindingWhileDrawingStaysBalanced)
{
	obs_source_t *scenes[] = {makeScene("A", 1920, 1080, 0xff2e86de), makeScene("B", 1280, 720, 0xff27ae60),
				  makeScene("C", 640, 480, 0xffc0392b)};
	obs_set_output_source(0, scenes[1]);
	PreviewSurface *surface = makeSurface({640, 360});
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);

	// Every other binding is a scene that only the surface holds: the next
	// rebinding drops its last reference, or leaves that to a frame drawing it.
	constexpr int rebinds = 60000;
	auto sceneAt = [&](int i) { return i % 2 ? nullptr : scenes[(i / 2) % 3]; };
	auto programAt = [](int i) { return i % 14 == 0; };
	// Hiding drops the display and showing makes a new one: the calls are counted across them.
	long invocations = 0;
	{
		FlatOutRenderer renderer;
		for (int i = 0; i < rebinds; ++i) {
			if (obs_source_t *scene = sceneAt(i)) {
				bind(surface, scene, programAt(i));
			} else {
				obs_source_t *temporary = standin::createScene("Temporary", 800, 600, 0xff8e44ad);
				bind(surface, temporary);
				standin::hostRelease(temporary);
			}
			if (i % 200 == 100) {
				surface->setDisplayEnabled(false);
				surface->setDisplayEnabled(true);
			}
			if (i % 500 == 250) {
				if (obs_display_t *shown = onlyDisplay())
					invocations += standin::displayInfo(shown).callbackInvocations;
				surface->hide();
				surface->show();
			}
		}
		renderer.stop();
		EXPECT_GT(renderer.framesRendered(), 0);
	}
	if (obs_display_t *shown = onlyDisplay())
		invocations += standin::displayInfo(shown).callbackInvocations;
	EXPECT_GT(invocations, 0);

	// Bound once more to a shared scene: it alone is held and shown, and the
	// temporaries are all gone.
	const int last = rebinds - 2;
	bind(surface, sceneAt(last), programAt(last));
	for (int i = 0; i < 3; ++i) {
		const bool bound = scenes[i] == sceneAt(last);
		EXPECT_EQ(standin::clientRefCount(scenes[i]), bound ? 1 : 0) << i;
		EXPECT_EQ(standin::showingCount(scenes[i]), bound && !programAt(last) ? 1 : 0) << i;
	}

	// Torn down while the graphics thread still draws.
	FlatOutRenderer renderer;
	surface->destroyDisplay();
	delete surface;
	renderer.stop();
	const standin::Outstanding left = standin::outstanding();
	EXPECT_TRUE(left.clean()) << left.describe();
}

// The host removes a scene and drops every reference of its own while a
// surface still shows it: the surface's reference keeps it whole and drawn,
// with the graphics thread running, until the owner rebinds the surface; that
// release destroys it, and no frame draws it afterwards.
TEST_F(SurfaceTest, ASceneTheHostLetsGoLivesUntilTheSurfaceLetsGo)
{
	obs_source_t *scene = standin::createScene("Going");
	PreviewSurface *surface = makeSurface({320, 180});
	bind(surface, scene);
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);

	standin::removeSource(scene);
	standin::hostRelease(scene);
	EXPECT_EQ(standin::refCount(scene), 1) << "only the surface holds it";
	FlatOutRenderer renderer;
	const auto twoMoreFrames = [&renderer] {
		const long target = renderer.framesRendered() + 2;
		while (renderer.framesRendered() < target)
			std::this_thread::yield();
	};
	twoMoreFrames();
	EXPECT_EQ(standin::displayInfo(display).lastDraw.sourceName, "Going");

	surface->setSource(nullptr, false);
	EXPECT_EQ(standin::showingCount(scene), 0);
	const long callsBefore = standin::displayInfo(display).callbackInvocations;
	twoMoreFrames();
	renderer.stop();
	EXPECT_EQ(standin::refCount(scene), 0) << "the surface's release did not destroy it";
	EXPECT_GT(standin::displayInfo(display).callbackInvocations, callsBefore);
	EXPECT_TRUE(letterboxed(renderOnce(display), QRect(), background)) << "a released scene was drawn";
}

} // namespace
