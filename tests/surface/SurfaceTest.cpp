#include "SurfaceTest.hpp"

#include "preview/OffscreenRenderer.hpp"

#include <obs.h>

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

void StandinTest::SetUp()
{
	standin::stopGraphics();
	standin::setVideoSize(1920, 1080);
	standin::setVideoInfoFails(false);
	standin::setDisplayCreationFails(false);
	standin::clearShowingLog();
	standin::clearLog();
	standin::resetThreadViolations();
	standin::resetDisplayViolations();
	// The tests count pictures frame by frame: how many a frame draws at
	// Automatic follows the machine's speed, so each test starts at every
	// frame, and Automatic's own tests make the speed known.
	OffscreenRenderer::setRefresh(ThumbnailRefresh::EveryFrame);
	standin::setVideoMixes(1);
	standin::setSourceDrawMicroseconds(0);
	ASSERT_TRUE(standin::outstanding().clean()) << standin::outstanding().describe();
	displaysBefore = standin::displaysCreated();
}

void StandinTest::TearDown()
{
	QCoreApplication::processEvents();
	standin::stopGraphics();
	// The offscreen renderer frees what detached clients left in the next
	// frame, and then its callbacks go.
	standin::renderFrame();
	QCoreApplication::processEvents();
	obs_set_output_source(0, nullptr);
	for (obs_source_t *scene : scenes)
		standin::hostRelease(scene);
	scenes.clear();

	const standin::Outstanding left = standin::outstanding();
	EXPECT_TRUE(left.clean()) << left.describe();
	EXPECT_EQ(standin::threadViolations(), 0);
	EXPECT_EQ(standin::displayViolations(), 0);
	for (const standin::LogLine &line : standin::logLines())
		EXPECT_NE(line.level, LOG_ERROR) << line.text;
}

void StandinTest::frame()
{
	standin::renderFrame();
	QCoreApplication::processEvents();
}

obs_source_t *StandinTest::makeScene(const char *name, uint32_t width, uint32_t height, uint32_t color)
{
	obs_source_t *scene = standin::createScene(name, width, height, color);
	scenes.push_back(scene);
	return scene;
}

::testing::AssertionResult StandinTest::letterboxed(const QImage &frame, const QRect &viewport, QRgb inside)
{
	if (frame.isNull())
		return ::testing::AssertionFailure() << "no frame";
	long wrong = 0;
	QString first;
	for (int y = 0; y < frame.height(); ++y) {
		for (int x = 0; x < frame.width(); ++x) {
			const QRgb expected = viewport.contains(x, y) ? inside : background;
			const QRgb actual = frame.pixel(x, y);
			if (actual == expected)
				continue;
			if (wrong++ == 0)
				first = QString::asprintf("(%d, %d) is %08x, expected %08x", x, y, actual, expected);
		}
	}
	if (wrong == 0)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << wrong << " wrong pixels; first " << first.toStdString();
}

void SurfaceTest::TearDown()
{
	window.reset();
	StandinTest::TearDown();
}

PreviewSurface *SurfaceTest::makeSurface(QSize size, bool shown)
{
	if (!window)
		window = std::make_unique<QWidget>();
	auto *surface = new PreviewSurface(window.get());
	surface->setMinimumSize(0, 0);
	surface->setGeometry(QRect(QPoint(0, 0), size));
	window->resize(size.expandedTo(QSize(100, 100)));
	// A child added to a window already shown stays hidden until shown itself.
	if (shown) {
		surface->show();
		window->show();
		waitExposed(surface);
	}
	return surface;
}

// A display is made only once the surface's window is on screen, which the
// platform reports in an event of its own; the paint that follows makes it.
void SurfaceTest::waitExposed(PreviewSurface *surface)
{
	const bool exposed = QTest::qWaitFor([surface] {
		const QWindow *native = surface->window()->windowHandle();
		if (surface->windowHandle())
			native = surface->windowHandle();
		// A hidden or empty surface ends the wait at once, as it has nothing to expose.
		return !surface->isVisible() || surface->size().isEmpty() || (native && native->isExposed());
	});
	EXPECT_TRUE(exposed) << "the surface's window is on screen";
	QCoreApplication::processEvents();
}

void SurfaceTest::bind(PreviewSurface *surface, obs_source_t *scene, bool program)
{
	// The reference made here is not released by the fixture; the surface has to give it back when
	// it is rebound or destroyed.
	surface->setSource(scene ? standin::clientRef(scene) : nullptr, program);
}

obs_display_t *SurfaceTest::onlyDisplay()
{
	const std::vector<standin::DisplayInfo> live = standin::displays();
	// An ASSERT needs a function returning void, so a second display is recorded as a failure and
	// the first is still returned.
	EXPECT_LE(live.size(), 1u);
	return live.empty() ? nullptr : live.front().display;
}

QImage SurfaceTest::renderOnce(obs_display_t *display)
{
	standin::renderFrame();
	return standin::displayFrame(display);
}

standin::DrawRecord SurfaceTest::lastDraw()
{
	obs_display_t *display = onlyDisplay();
	EXPECT_NE(display, nullptr) << "the surface has no display";
	return display ? standin::displayInfo(display).lastDraw : standin::DrawRecord();
}
