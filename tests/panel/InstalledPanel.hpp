#pragma once

#include "PanelHost.hpp"

#include "panel/ScenePanel.hpp"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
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

// A host without the module, with a plain widget in the dock's place, and a
// panel installed on both the way the module installs it.
class InstalledPanel : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	const HostPieces &pieces() const { return env->pieces(); }
	QAction *livePreviewAction() const { return pieces().livePreviewEntry(); }
	void deletePanel();

	std::unique_ptr<PanelHost> env;
	QPointer<QWidget> dock;
	QPointer<ScenePanel> panel;
	std::vector<SwitchReport> reports;
};
