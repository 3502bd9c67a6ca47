/*
 * Adds a window hook to the base fixture's options that finds the pieces, lets the subclass shape
 * them and then takes the snapshot.
 */
#include "PanelHostTest.hpp"

#include <QMainWindow>
#include <QTest>

standin::HostOptions PanelHostTest::hostOptions()
{
	standin::HostOptions options = HostFixture::hostOptions();
	if (!loadModule()) {
		options.modulePath.clear();
		options.startGraphics = false;
	}
	options.shapeWindow = [this](QMainWindow *mainWindow) {
		found = HostPieces::find(mainWindow);
		shapeHost(found);
		shaped = HostSnapshot::take(found);
	};
	return options;
}

void PanelHostTest::activateMainWindow()
{
	QMainWindow *window = host().mainWindow();
	window->activateWindow();
	// A failure returns from this function only; the calling test continues unless it checks for
	// it.
	ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}
