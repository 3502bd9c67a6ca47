#include "SurfaceTest.hpp"

#include "preview/OffscreenRenderer.hpp"

#include <support/PanelPieces.hpp>

#include <obs.h>

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

void SurfaceTest::SetUp()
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

void SurfaceTest::TearDown()
{
	window.reset();
	QCoreApplication::processEvents();
	standin::stopGraphics();
	// The offscreen renderer frees what deleted surfaces left in the next
	// frame, and then its callback goes.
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

void SurfaceTest::frame()
{
	standin::renderFrame();
	QCoreApplication::processEvents();
}

obs_source_t *SurfaceTest::makeScene(const char *name, uint32_t width, uint32_t height, uint32_t color)
{
	obs_source_t *scene = standin::createScene(name, width, height, color);
	scenes.push_back(scene);
	return scene;
}

PreviewSurface *SurfaceTest::makeSurface(QSize size, bool shown, PreviewSurface::Picture picture)
{
	if (!window)
		window = std::make_unique<QWidget>();
	auto *surface = new PreviewSurface(window.get(), picture);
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
		return !surface->isVisible() || surface->size().isEmpty() || (native && native->isExposed());
	});
	EXPECT_TRUE(exposed) << "the surface's window is on screen";
	QCoreApplication::processEvents();
}

void SurfaceTest::bind(PreviewSurface *surface, obs_source_t *scene, bool program)
{
	surface->setSource(scene ? standin::clientRef(scene) : nullptr, program);
}

obs_display_t *SurfaceTest::onlyDisplay()
{
	const std::vector<standin::DisplayInfo> live = standin::displays();
	EXPECT_LE(live.size(), 1u);
	return live.empty() ? nullptr : live.front().display;
}

QImage SurfaceTest::renderOnce(obs_display_t *display)
{
	standin::renderFrame();
	return standin::displayFrame(display);
}

QImage SurfaceTest::shownPicture(PreviewSurface *surface)
{
	if (obs_display_t *display = onlyDisplay())
		return renderOnce(display);
	// Painted by Qt once the UI thread has taken it.
	for (int frame = 0; frame < support::framesToPicture; ++frame)
		standin::renderFrame();
	QCoreApplication::processEvents();
	return surface->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

standin::DrawRecord SurfaceTest::lastDraw()
{
	if (obs_display_t *display = onlyDisplay())
		return standin::displayInfo(display).lastDraw;
	const std::vector<standin::DrawRecord> pictures = standin::offscreenPictures();
	if (!pictures.empty()) {
		EXPECT_EQ(pictures.size(), 1u) << "pictures drawn off screen for one surface";
		return pictures.front();
	}
	// Nothing drawn: what the renderer's texture saw around it.
	const std::vector<standin::OffscreenRenderInfo> renders = standin::offscreenRenders();
	EXPECT_EQ(renders.size(), 1u) << "the renderer's texture";
	return renders.empty() ? standin::DrawRecord() : renders.front().lastDraw;
}

::testing::AssertionResult SurfaceTest::letterboxed(const QImage &frame, const QRect &viewport, QRgb inside)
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
