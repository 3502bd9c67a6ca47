/*
 * Prepares a host, a dock and a panel for each test, in that order, with the subclass hook running
 * after the dock exists but before the panel does. The callback is attached after installation and
 * adds one report per call, which tests compare with the two expected reports.
 */
#include "InstalledPanel.hpp"

#include <QAction>
#include <QListWidget>
#include <QMainWindow>

bool SwitchReport::operator==(const SwitchReport &other) const
{
	return active == other.active && dockVisible == other.dockVisible && listVisible == other.listVisible &&
	       livePreviewChecked == other.livePreviewChecked;
}

void PrintTo(const SwitchReport &report, std::ostream *out)
{
	*out << "{active " << report.active << ", dock visible " << report.dockVisible << ", list visible "
	     << report.listVisible << ", live entry checked " << report.livePreviewChecked << "}";
}

SwitchReport enteredLiveView()
{
	return {true, true, false, true};
}

SwitchReport leftLiveView()
{
	return {false, false, true, false};
}

QWidget *newDock(QWidget *mainWindow)
{
	auto *dock = new QWidget(mainWindow);
	dock->hide();
	dock->setContextMenuPolicy(Qt::ActionsContextMenu);
	return dock;
}

void InstalledPanel::SetUp()
{
	PanelHostTest::SetUp();
	ASSERT_TRUE(pieces().sceneList && pieces().scenesDock && pieces().viewModeMenu);

	dock = newDock(host().mainWindow());
	beforeInstall();
	panel = installScenePanel(host().mainWindow(), dock, QStringLiteral("Live Preview"));
	ASSERT_TRUE(panel);
	panel->onLivePreviewChanged = [this](bool active) {
		QAction *live = livePreviewAction();
		// Visibility is read inside the callback, so a panel that notified before switching its
		// widgets would give a different report.
		reports.push_back({active, dock && dock->isVisible(), pieces().sceneList->isVisible(),
				   live && live->isChecked()});
	};
}

void InstalledPanel::TearDown()
{
	deletePanel();
	PanelHostTest::TearDown();
}

void InstalledPanel::deletePanel()
{
	// Deleting clears the weak pointer, so TearDown does nothing more if a test has already
	// deleted the panel or SetUp stopped before installing it.
	delete panel.data();
}
