// The host display: created on the surface's own native window only when it can
// be seen, kept across hiding and switching, and never again once destroyed.
#include "SurfaceTest.hpp"

#include <obs.h>
#if defined(__linux__) || defined(__FreeBSD__)
#include <obs-nix-platform.h>
#endif

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#if defined(__linux__) || defined(__FreeBSD__)
#include <qpa/qplatformnativeinterface.h>
#endif
#include <QPaintEvent>
#include <QSizePolicy>

#include <functional>
#include <ostream>

namespace {

void sendPaint(QWidget *widget)
{
	QPaintEvent paint(widget->rect());
	QCoreApplication::sendEvent(widget, &paint);
}

TEST_F(SurfaceTest, IsANativeWidgetThatQtNeverPaints)
{
	PreviewSurface surface;
	for (Qt::WidgetAttribute attribute :
	     {Qt::WA_PaintOnScreen, Qt::WA_NoSystemBackground, Qt::WA_OpaquePaintEvent, Qt::WA_NativeWindow})
		EXPECT_TRUE(surface.testAttribute(attribute)) << attribute;
	EXPECT_EQ(surface.minimumSize(), QSize(160, 90));
	EXPECT_EQ(surface.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
	EXPECT_EQ(surface.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
	EXPECT_EQ(surface.paintEngine(), nullptr);
	EXPECT_EQ(standin::displaysCreated(), displaysBefore);
}

// As the host's own previews, the display waits until the window is on
// screen: made at the start, before the host's main window is shown, it would
// be older than the host's own preview, and the host draws its displays newest
// first.
TEST_F(SurfaceTest, NoDisplayIsMadeBeforeTheWindowIsOnScreen)
{
	PreviewSurface *surface = makeSurface({300, 200}, false);
	surface->show();
	window->show();
	ASSERT_FALSE(surface->windowHandle() && surface->windowHandle()->isExposed())
		<< "the platform reports the window on screen in an event of its own";
	sendPaint(surface);
	EXPECT_EQ(standin::displaysCreated(), displaysBefore);

	waitExposed(surface);
	EXPECT_NE(onlyDisplay(), nullptr);
}

TEST_F(SurfaceTest, DisplayIsMadeOnTheSurfacesOwnWindow)
{
	PreviewSurface *surface = makeSurface({300, 200});
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);

	standin::DisplayInfo info = standin::displayInfo(display);
	EXPECT_EQ(info.windowId, static_cast<uint32_t>(surface->winId()));
#if defined(__linux__) || defined(__FreeBSD__)
	EXPECT_EQ(info.platformDisplay, obs_get_nix_platform_display());
#endif
	EXPECT_EQ(QSize(int(info.width), int(info.height)), QSize(300, 200));
	EXPECT_EQ(info.background, 0xff181818u);
	EXPECT_TRUE(info.enabled);
	EXPECT_EQ(info.drawCallbacks, 1);

	surface->resize(400, 100);
	info = standin::displayInfo(display);
	EXPECT_EQ(QSize(int(info.width), int(info.height)), QSize(400, 100));
	EXPECT_EQ(onlyDisplay(), display);
	EXPECT_EQ(standin::displaysCreated(), displaysBefore + 1);
}

struct Empty {
	const char *name;
	QSize size;

	friend void PrintTo(const Empty &value, std::ostream *out) { *out << value.name; }
};

const Empty empties[] = {
	{"NoWidth", {0, 100}},
	{"NoHeight", {100, 0}},
	{"NoWidthNorHeight", {0, 0}},
};

class SurfaceZeroSize : public SurfaceTest, public ::testing::WithParamInterface<Empty> {};

TEST_P(SurfaceZeroSize, NoDisplayUntilResized)
{
	PreviewSurface *surface = makeSurface(GetParam().size);
	sendPaint(surface);
	EXPECT_TRUE(surface->isVisible());
	EXPECT_EQ(standin::displaysCreated(), displaysBefore);

	surface->resize(200, 100);
	waitExposed(surface);
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	const standin::DisplayInfo info = standin::displayInfo(display);
	EXPECT_EQ(QSize(int(info.width), int(info.height)), QSize(200, 100));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SurfaceZeroSize, ::testing::ValuesIn(empties),
			 [](const ::testing::TestParamInfo<Empty> &info) { return std::string(info.param.name); });

// A display the host failed to create is tried again by the next paint, resize or show.
struct Retry {
	const char *name;
	std::function<void(PreviewSurface *)> event;

	friend void PrintTo(const Retry &value, std::ostream *out) { *out << value.name; }
};

const Retry retries[] = {
	{"Paint", [](PreviewSurface *surface) { sendPaint(surface); }},
	{"Resize", [](PreviewSurface *surface) { surface->resize(320, 180); }},
	{"Show",
	 [](PreviewSurface *surface) {
		 surface->hide();
		 surface->show();
	 }},
};

class SurfaceRetry : public SurfaceTest, public ::testing::WithParamInterface<Retry> {};

TEST_P(SurfaceRetry, FailedCreationIsTriedAgain)
{
	obs_source_t *scene = makeScene("A");
	standin::setDisplayCreationFails(true);
	PreviewSurface *surface = makeSurface({300, 200});
	bind(surface, scene);
	sendPaint(surface);
	EXPECT_EQ(onlyDisplay(), nullptr);
	// Showing is independent of the display.
	EXPECT_EQ(standin::showingCount(scene), 1);

	standin::setDisplayCreationFails(false);
	GetParam().event(surface);
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	const standin::DisplayInfo info = standin::displayInfo(display);
	EXPECT_TRUE(info.enabled);
	EXPECT_EQ(info.drawCallbacks, 1);
	EXPECT_EQ(standin::displaysCreated(), displaysBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(Events, SurfaceRetry, ::testing::ValuesIn(retries),
			 [](const ::testing::TestParamInfo<Retry> &info) { return std::string(info.param.name); });

#if defined(__linux__) || defined(__FreeBSD__)
// On Wayland the host's graphics back end draws into the wl_surface that
// window.display carries, which the host's own Qt displays take from Qt's
// native interface; a window Qt gives no surface for gets no display at all.
TEST_F(SurfaceTest, OnWaylandTheDisplayIsMadeOnTheWindowsSurface)
{
	struct WaylandHost {
		obs_nix_platform_type before = obs_get_nix_platform();
		WaylandHost() { obs_set_nix_platform(OBS_NIX_PLATFORM_WAYLAND); }
		~WaylandHost() { obs_set_nix_platform(before); }
	} wayland;
	standin::resetDisplayViolations();

	PreviewSurface *surface = makeSurface({300, 200});
	ASSERT_NE(surface->windowHandle(), nullptr);
	void *wlSurface =
		QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", surface->windowHandle());
	obs_display_t *display = onlyDisplay();
	if (wlSurface) {
		ASSERT_NE(display, nullptr);
		EXPECT_EQ(standin::displayInfo(display).platformDisplay, wlSurface);
	} else {
		EXPECT_EQ(display, nullptr) << "a display was asked for without a surface";
	}
	EXPECT_EQ(standin::displayViolations(), 0);
}
#endif

TEST_F(SurfaceTest, DestroyedDisplayIsNeverCreatedAgain)
{
	obs_source_t *scene = makeScene("A");
	PreviewSurface *surface = makeSurface({300, 200});
	bind(surface, scene);
	ASSERT_NE(onlyDisplay(), nullptr);

	surface->destroyDisplay();
	EXPECT_EQ(onlyDisplay(), nullptr);
	EXPECT_EQ(standin::clientRefCount(scene), 0);
	EXPECT_EQ(standin::showingCount(scene), 0);
	EXPECT_TRUE(standin::outstanding().clean()) << standin::outstanding().describe();

	surface->hide();
	surface->show();
	surface->resize(400, 300);
	sendPaint(surface);
	surface->setDisplayEnabled(false);
	surface->setDisplayEnabled(true);
	surface->destroyDisplay();
	EXPECT_EQ(onlyDisplay(), nullptr);
	EXPECT_EQ(standin::displaysCreated(), displaysBefore + 1);
	EXPECT_EQ(standin::showingCount(scene), 0);
}

} // namespace
