#pragma once

#include "DockProbe.hpp"
#include "HostFixture.hpp"

#include "dock/Vantelo.hpp"

#include <memory>
#include <string>
#include <vector>

// A panel of our own, as a top-level window, under a running stand-in host
// that has no module loaded: for checks that need exact sizes or states the
// host cannot put the module's panel in. Without the module's locale every
// text is its key.
class LoneDockTest : public HostFixture {
protected:
	void SetUp() override;
	void TearDown() override;
	standin::HostOptions hostOptions() override;

	// Shows the panel, live, sized so that the grid's viewport, less the room
	// kept for its vertical scroll bar, is `viewportWidth` wide.
	void showLive(int viewportWidth, int height = 3000);
	void resizeViewport(int viewportWidth, int height = 3000);
	// The room the grid keeps for its vertical scroll bar, shown or not.
	int scrollBarRoom() const;

	// Scenes of the host's collection; set before SetUp.
	std::vector<std::string> startScenes = {"Scene 1", "Scene 2", "Scene 3"};
	std::unique_ptr<Vantelo> dock;
	DockProbe probe;
};
