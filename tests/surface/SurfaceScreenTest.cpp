// A surface whose window moves to a screen of another scale factor: its
// display must take the new size in device pixels, though the widget's own
// size never changes and no resize event comes.
#include "SurfaceTest.hpp"

#include <obs.h>

#include <QCoreApplication>
#include <QScreen>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>
#include <QtGui/private/qhighdpiscaling_p.h>

namespace {

// Two monitors side by side on one desktop, as a user's laptop and external screen.
class Monitor : public QPlatformScreen {
public:
	Monitor(const QString &name, const QRect &geometry) : screenName(name), screenGeometry(geometry) {}

	QRect geometry() const override { return screenGeometry; }
	int depth() const override { return 32; }
	QImage::Format format() const override { return QImage::Format_ARGB32_Premultiplied; }
	QString name() const override { return screenName; }
	QList<QPlatformScreen *> virtualSiblings() const override { return siblings; }

	QList<QPlatformScreen *> siblings;

private:
	QString screenName;
	QRect screenGeometry;
};

class SurfaceScreenChange : public SurfaceTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(SurfaceTest::SetUp());
		plain = new Monitor(QStringLiteral("Vantelo plain"), QRect(0, 0, 1920, 1080));
		dense = new Monitor(QStringLiteral("Vantelo dense"), QRect(1920, 0, 1920, 1080));
		plain->siblings = dense->siblings = {plain, dense};
		QWindowSystemInterface::handleScreenAdded(plain);
		QWindowSystemInterface::handleScreenAdded(dense);
		QHighDpiScaling::setScreenFactor(dense->screen(), 2.0);

		// The window starts on the plain monitor, before it has any native window.
		window = std::make_unique<QWidget>();
		window->createWinId();
		window->windowHandle()->setScreen(plain->screen());
	}

	void TearDown() override
	{
		SurfaceTest::TearDown(); // the window goes first
		QHighDpiScaling::setScreenFactor(dense->screen(), 1.0);
		QWindowSystemInterface::handleScreenRemoved(dense);
		QWindowSystemInterface::handleScreenRemoved(plain);
	}

	void moveTo(Monitor *monitor)
	{
		window->windowHandle()->setScreen(monitor->screen());
		for (int i = 0; i < 5; ++i)
			QCoreApplication::processEvents();
	}

	static QSize displaySize(obs_display_t *display)
	{
		const standin::DisplayInfo info = standin::displayInfo(display);
		return QSize(int(info.width), int(info.height));
	}

	Monitor *plain = nullptr;
	Monitor *dense = nullptr;
};

TEST_F(SurfaceScreenChange, DisplayTakesTheNewScreensPixelSize)
{
	PreviewSurface *surface = makeSurface({160, 90});
	bind(surface, makeScene("Moved"));
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	ASSERT_EQ(surface->devicePixelRatioF(), 1.0);
	EXPECT_EQ(displaySize(display), QSize(160, 90));

	moveTo(dense);
	ASSERT_EQ(surface->devicePixelRatioF(), 2.0);
	EXPECT_EQ(onlyDisplay(), display) << "the display is kept, only resized";
	EXPECT_EQ(displaySize(display), surface->size() * 2);
	EXPECT_EQ(renderOnce(display).size(), surface->size() * 2);

	moveTo(plain);
	EXPECT_EQ(displaySize(display), surface->size());
}

} // namespace
