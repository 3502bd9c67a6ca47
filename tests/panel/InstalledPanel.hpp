#pragma once

#include "PanelHostTest.hpp"

#include "panel/ScenePanel.hpp"

#include <QPointer>
#include <QWidget>

#include <ostream>
#include <vector>

// One call of the panel's callback and what the user saw at that moment.
struct SwitchReport {
	bool active;
	bool dockVisible;
	bool listVisible;
	bool livePreviewChecked;
	bool operator==(const SwitchReport &other) const;
};
void PrintTo(const SwitchReport &report, std::ostream *out);

// The reports a correct switch gives: the widgets already switched when the callback runs.
SwitchReport enteredLiveView();
SwitchReport leftLiveView();

// A plain widget standing in for the dock, created as the module creates its
// dock: a hidden child of the main window (with a policy of its own to hand back).
QWidget *newDock(QWidget *mainWindow);

// A host without the module, and a panel installed on it with a plain widget as
// its dock, the way the module installs it; the callback records every switch.
class InstalledPanel : public PanelHostTest {
protected:
	bool loadModule() const override { return false; }
	void SetUp() override;
	void TearDown() override;
	// Runs on the host just before the panel is installed.
	virtual void beforeInstall() {}

	QAction *livePreviewAction() const { return pieces().livePreviewEntry(); }
	void deletePanel();

	QPointer<QWidget> dock;
	QPointer<ScenePanel> panel;
	std::vector<SwitchReport> reports;
};
