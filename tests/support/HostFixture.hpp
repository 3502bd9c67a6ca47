#pragma once

// A GoogleTest fixture that runs the stand-in host for one test: a fresh
// configuration folder, the real vantelo.so (unless hostOptions() says
// otherwise), and at the end the host's exit sequence followed by the
// accounting check: every reference, display, data object and lookup given
// back, and no host call made off the user-interface thread.

#include <standin/Host.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <support/HostStart.hpp>

class HostFixture : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// The options each start uses. The default loads VANTELO_MODULE_PATH with its
	// data from VANTELO_DATA_PATH into configDir(); override to change them.
	virtual standin::HostOptions hostOptions();
	// Whether the first start finds the thumbnails' rate fixed at every frame
	// (support::presetEveryFrame), so that pictures can be counted frame by
	// frame; tests of the default rate say no.
	virtual bool startsAtEveryFrame() const { return true; }

	standin::Host &host();
	bool moduleLoaded() const;
	std::string configDir() const;

	// Exits the running host and starts a new one on the same configuration
	// folder, as a user quitting and starting the host again.
	void restart();
	// Runs the host's exit sequence now; host() stays readable (eventsSent and
	// the like) until the next restart or the end of the test.
	void exitHost();
	// Exits the host, deletes it and delivers what that queued; startHost
	// starts a new one on the same configuration folder. restart() is the two.
	void stopHost();
	void startHost();
	bool hostAlive() const { return current != nullptr; }

	// Delivers everything queued so far, and what that queues in turn, up to
	// `rounds` turns of the event loop: posted calls, zero-delay timers and
	// deferred deletions. Where no graphics thread runs, frames are drawn in
	// between, as the host would meanwhile: off-screen pictures start and stop
	// with a frame and reach their surfaces support::framesToPicture frames
	// after they are drawn.
	static void processEvents(int rounds = 5);

private:
	std::unique_ptr<QTemporaryDir> folder;
	std::unique_ptr<standin::Host> current;
	bool loaded = false;
};
