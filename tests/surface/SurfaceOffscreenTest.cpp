// A surface whose picture is drawn off screen: no native window and no host
// display; its scene drawn into a texture in the graphics thread, read back a
// frame later and painted by Qt; the renderer's graphics objects and callback
// kept only while some surface can be seen.
#include "SurfaceTest.hpp"

#include "preview/OffscreenRenderer.hpp"

#include <obs.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace {

constexpr QRgb sceneColor = 0xff2e86de;
using Picture = PreviewSurface::Picture;

class SurfaceOffscreen : public SurfaceTest {
protected:
	PreviewSurface *makeOffscreen(QSize size = {320, 180}) { return makeSurface(size, true, Picture::Offscreen); }

	// One frame drawn, and what it posted to the UI thread taken.
	static void frame()
	{
		standin::renderFrame();
		QCoreApplication::processEvents();
	}

	static long renders() { return static_cast<long>(standin::offscreenRenders().size()); }
	static long callbacks() { return standin::outstanding().renderedCallbacks; }
};

TEST_F(SurfaceOffscreen, PictureArrivesAFrameAfterItIsDrawnWithoutAnyDisplay)
{
	obs_source_t *scene = makeScene("Offscreen", 1920, 1080, sceneColor);
	PreviewSurface *surface = makeOffscreen({320, 180});
	bind(surface, scene);

	EXPECT_FALSE(surface->testAttribute(Qt::WA_NativeWindow));
	EXPECT_EQ(surface->internalWinId(), 0u);
	EXPECT_FALSE(surface->testAttribute(Qt::WA_PaintOnScreen)) << "Qt paints an offscreen picture";

	frame();
	EXPECT_TRUE(letterboxed(surface->grab().toImage().convertToFormat(QImage::Format_ARGB32), QRect(), 0))
		<< "the picture staged in this frame is read back in the next";
	frame();
	EXPECT_TRUE(letterboxed(surface->grab().toImage().convertToFormat(QImage::Format_ARGB32), QRect(0, 0, 320, 180),
				sceneColor));

	EXPECT_TRUE(standin::displays().empty());
	EXPECT_EQ(standin::displaysCreated(), displaysBefore);
	const std::vector<std::string> names = standin::profiledNames();
	EXPECT_NE(std::find(names.begin(), names.end(), OffscreenRenderer::profileName), names.end())
		<< "the renderer's work is named in the host's profiler";
}

// Each way a surface stops being seen stops its drawing: its graphics objects
// go in the next frame and, with no other surface left, the callback after
// it; the way back draws again.
struct Unseen {
	const char *name;
	std::function<void(QWidget *window, PreviewSurface *surface)> leave;
	std::function<void(QWidget *window, PreviewSurface *surface)> back;

	friend void PrintTo(const Unseen &value, std::ostream *out) { *out << value.name; }
};

const Unseen unseen[] = {
	{"WindowHidden", [](QWidget *window, PreviewSurface *) { window->hide(); },
	 [](QWidget *window, PreviewSurface *) { window->show(); }},
	{"SurfaceHidden", [](QWidget *, PreviewSurface *surface) { surface->hide(); },
	 [](QWidget *, PreviewSurface *surface) { surface->show(); }},
	{"SwitchedOff", [](QWidget *, PreviewSurface *surface) { surface->setDisplayEnabled(false); },
	 [](QWidget *, PreviewSurface *surface) { surface->setDisplayEnabled(true); }},
	{"ResizedToNothing", [](QWidget *, PreviewSurface *surface) { surface->resize(0, 180); },
	 [](QWidget *, PreviewSurface *surface) { surface->resize(320, 180); }},
};

class SurfaceOffscreenUnseen : public SurfaceOffscreen, public ::testing::WithParamInterface<Unseen> {};

TEST_P(SurfaceOffscreenUnseen, DrawingStopsAndComesBack)
{
	obs_source_t *scene = makeScene("Seen", 1920, 1080, sceneColor);
	PreviewSurface *surface = makeOffscreen();
	bind(surface, scene);
	frame();
	ASSERT_EQ(renders(), 1);
	ASSERT_EQ(callbacks(), 1);

	GetParam().leave(window.get(), surface);
	EXPECT_EQ(callbacks(), 1) << "the callback stays until it has freed its textures";
	frame();
	EXPECT_EQ(renders(), 0);
	EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
	EXPECT_EQ(callbacks(), 0);
	frame();
	EXPECT_EQ(renders(), 0) << "nothing is drawn while the surface cannot be seen";

	GetParam().back(window.get(), surface);
	EXPECT_EQ(callbacks(), 1);
	frame();
	EXPECT_EQ(renders(), 1);
	EXPECT_EQ(standin::offscreenRenders().front().lastDraw.sourceName, "Seen");
}

INSTANTIATE_TEST_SUITE_P(Ways, SurfaceOffscreenUnseen, ::testing::ValuesIn(unseen),
			 [](const ::testing::TestParamInfo<Unseen> &info) { return std::string(info.param.name); });

// The read-back for a surface deleted after its picture was staged is dropped
// in the graphics thread; a delivery already posted finds no surface. The
// other surface's pictures keep coming.
TEST_F(SurfaceOffscreen, ASurfaceDeletedWithItsPictureOnTheWayLosesIt)
{
	obs_source_t *kept = makeScene("Kept", 1920, 1080, sceneColor);
	obs_source_t *gone = makeScene("Gone", 1920, 1080, 0xffc0392b);
	PreviewSurface *keptSurface = makeOffscreen();
	auto *goneSurface = new PreviewSurface(window.get(), Picture::Offscreen);
	goneSurface->setGeometry(0, 0, 160, 90);
	goneSurface->show();
	bind(keptSurface, kept);
	bind(goneSurface, gone);

	standin::renderFrame(); // both staged
	standin::renderFrame(); // both read back, a delivery posted
	delete goneSurface;
	frame();
	EXPECT_EQ(renders(), 1);
	EXPECT_EQ(standin::offscreenRenders().front().lastDraw.sourceName, "Kept");
	EXPECT_TRUE(letterboxed(keptSurface->grab().toImage().convertToFormat(QImage::Format_ARGB32),
				QRect(0, 0, 320, 180), sceneColor));
	EXPECT_EQ(standin::clientRefCount(gone), 0);
}

// The graphics thread draws flat out while the UI thread rebinds, hides,
// switches, resizes and deletes surfaces and takes the pictures: every
// reference, showing count, graphics object and callback ends balanced.
TEST_F(SurfaceOffscreen, DrawingWhileTheUiChangesEverythingStaysBalanced)
{
	obs_source_t *scenes[] = {makeScene("A", 1920, 1080, 0xff2e86de), makeScene("B", 1280, 720, 0xff27ae60)};
	std::vector<PreviewSurface *> surfaces;
	for (int i = 0; i < 3; ++i)
		surfaces.push_back(makeOffscreen({160 + 40 * i, 90}));
	{
		FlatOutRenderer renderer;
		for (int i = 0; i < 6000; ++i) {
			PreviewSurface *surface = surfaces[i % surfaces.size()];
			bind(surface, i % 5 ? scenes[i % 2] : nullptr);
			if (i % 7 == 0)
				surface->setDisplayEnabled(i % 14 != 0);
			if (i % 11 == 0)
				surface->setVisible(!surface->isVisible());
			if (i % 13 == 0)
				surface->resize(surface->width() % 200 + 1, 90);
			if (i % 997 == 0) {
				delete surface;
				surfaces[i % surfaces.size()] = makeOffscreen({120, 90});
			}
			if (i % 50 == 0)
				QCoreApplication::processEvents();
		}
		renderer.stop();
		EXPECT_GT(renderer.framesRendered(), 0);
	}
	for (PreviewSurface *surface : surfaces)
		delete surface;
	frame();
	EXPECT_EQ(callbacks(), 0);
	EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
}

// At teardown whatever the renderer still holds is freed at once.
TEST_F(SurfaceOffscreen, ShutdownFreesEverything)
{
	obs_source_t *scene = makeScene("Held", 1920, 1080, sceneColor);
	PreviewSurface *surface = makeOffscreen();
	bind(surface, scene);
	frame();
	delete surface; // detached; nothing has freed its textures yet
	ASSERT_GT(standin::outstanding().graphicsObjects, 0);
	OffscreenRenderer::shutdown();
	EXPECT_EQ(callbacks(), 0);
	EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
}

} // namespace
