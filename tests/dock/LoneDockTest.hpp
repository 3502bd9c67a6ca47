#pragma once

#include "DockProbe.hpp"

#include "dock/Vantelo.hpp"

#include <standin/Host.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A panel of our own, as a top-level window, under a running stand-in host
// that has no module loaded: for checks that need exact sizes or states the
// host cannot put the module's panel in. Without the module's locale every
// text is its key.
class LoneDockTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	void startHost(const std::vector<std::string> &scenes);
	// Shows the panel, live, sized so that the grid's viewport is `viewportWidth` wide.
	void showLive(int viewportWidth, int height = 3000);
	void resizeViewport(int viewportWidth, int height = 3000);

	standin::Host &host() { return *running; }

	std::unique_ptr<Vantelo> dock;
	DockProbe probe;

private:
	QTemporaryDir configDir;
	std::unique_ptr<standin::Host> running;
};
