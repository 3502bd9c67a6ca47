// The demo host's window: the studio-mode transition, Ctrl+Q, the live program
// and preview views, the frames put on screen, and the scene art that moves.

#include "FrontendHost.hpp"

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QThread>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class HostDemo : public FrontendHost {
protected:
	standin::HostOptions hostOptions() override
	{
		// Builds on the parent's options, so the graphics thread stays off and the tests draw each
		// frame themselves with renderFrame.
		standin::HostOptions options = FrontendHost::hostOptions();
		options.liveViews = true;
		return options;
	}

	void TearDown() override
	{
		// The setting is made through a free function and not on the fixture. Resetting it here,
		// which also happens after a failed assertion, keeps moving art out of the next test.
		standin::setSceneArt(false);
		FrontendHost::TearDown();
	}

	QWidget *widget(const char *objectName)
	{
		return host().mainWindow()->findChild<QWidget *>(QString::fromLatin1(objectName));
	}

	standin::DisplayInfo displayOn(const char *objectName)
	{
		const QWidget *view = widget(objectName);
		for (const standin::DisplayInfo &info : standin::displays()) {
			// internalWinId does not create a native window, unlike winId, so the lookup leaves
			// the widget as it is. An unknown widget or an unmatched id ends in a default
			// DisplayInfo.
			if (view && info.windowId == uint32_t(view->internalWinId()))
				return info;
		}
		return {};
	}
};

TEST_F(HostDemo, TransitionTakesThePreviewToProgramAndTheProgramToThePreview)
{
	host().setStudioMode(true);
	host().setPreviewScene(host().scene("Scene 2"));
	processEvents();
	// Drops the events of the preparation, so the lists below hold only what the transition sends.
	host().clearEventsSent();

	host().transition();
	EXPECT_EQ(nameOf(host().programScene()), "Scene 2");
	EXPECT_EQ(nameOf(host().previewScene()), "Scene 1");
	// The two scene changes have been sent by the time transition returns, while "transition
	// stopped" needs the event loop to run.
	EXPECT_THAT(events(host().eventsSent()), ElementsAre("scene changed", "preview changed"));
	processEvents();
	EXPECT_THAT(events(host().eventsSent()), ElementsAre("scene changed", "preview changed", "transition stopped"));
}

TEST_F(HostDemo, TransitionOutsideStudioModeDoesNothing)
{
	host().clearEventsSent();
	host().transition();
	processEvents();
	EXPECT_EQ(nameOf(host().programScene()), "Scene 1");
	EXPECT_TRUE(host().eventsSent().empty());
}

TEST_F(HostDemo, CtrlQClosesTheMainWindow)
{
	QMainWindow *window = host().mainWindow();
	window->activateWindow();
	// The key press is meant for a window that has the focus, so the test waits for it to become
	// active first.
	ASSERT_TRUE(QTest::qWaitForWindowActive(window));
	QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
	EXPECT_FALSE(window->isVisible());
}

TEST_F(HostDemo, TheProgramViewDrawsTheProgramAndStudioModeAddsThePreviewScene)
{
	standin::renderFrame();
	// The program view is recognised by the main texture and the preview view by the name of the
	// source it drew, so the two are checked through different fields.
	EXPECT_TRUE(displayOn("programView").lastDraw.drewMainTexture);
	EXPECT_FALSE(widget("previewPane")->isVisible());

	host().setStudioMode(true);
	host().setPreviewScene(host().scene("Scene 3"));
	processEvents();
	standin::renderFrame();
	EXPECT_TRUE(widget("previewPane")->isVisible());
	EXPECT_EQ(displayOn("previewView").lastDraw.sourceName, "Scene 3");
}

TEST_F(HostDemo, EachNewFrameIsPutOnScreenOnce)
{
	processEvents();
	standin::renderFrame();
	// The first call puts the rendered frame on screen; the second finds nothing new and returns
	// 0. Only another renderFrame gives the third call something to present.
	EXPECT_GT(host().presentFrames(), 0);
	EXPECT_EQ(host().presentFrames(), 0) << "a frame already on screen is not painted again";
	standin::renderFrame();
	EXPECT_GT(host().presentFrames(), 0);
	EXPECT_GT(host().framesPresented(), 1);
}

TEST_F(HostDemo, SceneArtMovesFromFrameToFrameAndPlainScenesStayStill)
{
	// Returns two pictures of the program view taken at least 120 ms apart, long enough for moving
	// art to differ. The plain scenes go first as the control: if they changed too, a difference
	// with the art on would prove nothing.
	auto twoFrames = [this]() {
		standin::renderFrame();
		const QImage first = standin::displayFrame(displayOn("programView").display);
		QThread::msleep(120);
		standin::renderFrame();
		return std::make_pair(first, standin::displayFrame(displayOn("programView").display));
	};
	const auto [plainFirst, plainSecond] = twoFrames();
	// Two null images compare equal, so without this check a view that was never drawn would pass
	// as one that stays still.
	ASSERT_FALSE(plainFirst.isNull());
	EXPECT_EQ(plainFirst, plainSecond);

	standin::setSceneArt(true);
	const auto [artFirst, artSecond] = twoFrames();
	EXPECT_NE(artFirst, artSecond) << "the marker did not move";
	EXPECT_NE(artFirst, plainFirst) << "no name or marker was drawn";
}

} // namespace
