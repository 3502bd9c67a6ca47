// The host display: created on the surface's own native window only when it can
// be seen, kept across hiding and switching, and never again once destroyed.
#include "SurfaceTest.hpp"

#include <obs.h>
#if defined(__linux__) || defined(__FreeBSD__)
#include <obs-nix-platform.h>
#endif

#include <QCoreApplication>
#include <QPaintEvent>
#include <QSizePolicy>

#include <functional>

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

class SurfaceZeroSize : public SurfaceTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(SurfaceZeroSize, NoDisplayUntilResized)
{
	PreviewSurface *surface = makeSurface(GetParam());
	sendPaint(surface);
	EXPECT_TRUE(surface->isVisible());
	EXPECT_EQ(standin::displaysCreated(), displaysBefore);

	surface->resize(200, 100);
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	const standin::DisplayInfo info = standin::displayInfo(display);
	EXPECT_EQ(QSize(int(info.width), int(info.height)), QSize(200, 100));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SurfaceZeroSize, ::testing::Values(QSize(0, 100), QSize(100, 0), QSize(0, 0)),
			 [](const ::testing::TestParamInfo<QSize> &info) {
				 return "Size" + std::to_string(info.param.width()) + "x" +
					std::to_string(info.param.height());
			 });

// A display the host failed to create is tried again by the next paint, resize or show.
struct Retry {
	const char *name;
	std::function<void(PreviewSurface *)> event;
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
