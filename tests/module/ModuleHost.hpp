#pragma once

#include "DockProbe.hpp"
#include "HostFixture.hpp"

#include <QString>

#include <string>

// The real module in the stand-in host, with the panel found as a user finds it.
class ModuleHost : public HostFixture {
protected:
	void SetUp() override;

	DockProbe findDock() const;
	QAction *livePreviewEntry() const;
	// The user picks the live-preview entry, or the host's list entry, in the view-mode menu.
	void enterLivePreview();
	void leaveLivePreview();
	// The user picks a display mode (0 program, 1 preview, 2 fixed, 3 all scenes).
	void chooseMode(int mode);
	int currentMode() const;
	QString status() const;
	// Frontend calls made so far of one function, or of all with an empty name.
	int frontendCalls(const char *function = "");

	// The stored live-preview preference.
	bool livePreviewPreference() const;
	void setLivePreviewPreference(bool on);

	DockProbe dock;
};
