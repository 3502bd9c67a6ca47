#pragma once

// What only the demo host has beside the frontend's behaviour: the live
// program and preview views with the presenter of every display's frames, and
// the controls a user of the real host would use (studio mode, transition,
// scenes, saving, scene collections).

#include "HostControls.hpp"
#include "LiveViews.hpp"

#include <obs.h>

class QDockWidget;
class QMainWindow;

namespace standin::frontend {

class DemoAdditions {
public:
	DemoAdditions(QMainWindow *window, QDockWidget *scenesDock, HostControlHooks hooks);
	DemoAdditions(const DemoAdditions &) = delete;
	DemoAdditions &operator=(const DemoAdditions &) = delete;

	// The views and the studio-mode toggle follow the outputs.
	void follow(bool studioMode, obs_source_t *previewScene);
	// Presents every display's newest frame now; returns how many were painted.
	int presentFrames() { return views.presenter().presentNow(); }
	long framesPresented() { return views.presenter().framesPresented(); }

private:
	// Built in this order; the controls are removed first.
	LiveViews views;
	HostControls controls;
};

} // namespace standin::frontend
