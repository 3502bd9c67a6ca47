#include "HostFixture.hpp"

#include <standin/ObsStandin.hpp>
#include <support/EventPump.hpp>
#include <support/HostStart.hpp>
#include <support/PanelPieces.hpp>

namespace {

// Switches a previous test may have left on.
void resetStandin()
{
	standin::setVersion(MAKE_SEMANTIC_VERSION(33, 0, 0));
	standin::setConfigSaveFails(false);
	standin::setDisplayCreationFails(false);
	standin::setVideoInfoFails(false);
	standin::setVideoSize(1920, 1080);
	standin::resetThreadViolations();
	standin::Host::resetThreadViolations();
	standin::clearLog();
	standin::clearShowingLog();
	standin::clearMissingTextKeys();
}

} // namespace

void HostFixture::SetUp()
{
	resetStandin();
	folder = std::make_unique<QTemporaryDir>();
	ASSERT_TRUE(folder->isValid());
	// Written only before the first start, so a restart keeps whatever the host has saved since.
	if (startsAtEveryFrame())
		support::presetEveryFrame(configDir());
	startHost();
}

void HostFixture::TearDown()
{
	exitHost();
	current.reset();
	processEvents();

	// Counted only after the host is deleted and queued deletions have run; otherwise objects
	// awaiting deletion would show up as left behind.
	standin::Outstanding left = standin::outstanding();
	EXPECT_TRUE(left.clean()) << "left behind: " << left.describe();
	EXPECT_EQ(standin::threadViolations(), 0) << "libobs calls off the UI thread";
	EXPECT_EQ(standin::Host::threadViolations(), 0) << "frontend calls off the UI thread";
	folder.reset();
}

standin::HostOptions HostFixture::hostOptions()
{
	return support::pluginOptions(configDir());
}

void HostFixture::startHost()
{
	standin::HostOptions options = hostOptions();
	if (options.configDir.empty())
		options.configDir = configDir();
	// The new host is constructed before the assignment deletes an old one, so stopHost() has to
	// come first to keep two from overlapping.
	current = std::make_unique<standin::Host>(std::move(options));
	loaded = current->start();
}

standin::Host &HostFixture::host()
{
	// Must not be called between stopHost() and startHost(), when `current` is null.
	return *current;
}

bool HostFixture::moduleLoaded() const
{
	return loaded;
}

std::string HostFixture::configDir() const
{
	return folder ? folder->path().toStdString() : std::string();
}

void HostFixture::restart()
{
	stopHost();
	startHost();
}

void HostFixture::stopHost()
{
	exitHost();
	current.reset();
	processEvents();
}

void HostFixture::exitHost()
{
	// TearDown also gets here after stopHost() or a failed SetUp, with no host to exit.
	if (current)
		current->exit();
}

void HostFixture::processEvents(int rounds)
{
	support::pumpEvents(rounds);
	if (standin::graphicsRunning())
		return;
	// `rounds` applies again after each frame: with 5 rounds and, say, 2 frames, up to 15 turns
	// run.
	for (int frame = 0; frame < support::framesToPicture; ++frame) {
		standin::renderFrame();
		support::pumpEvents(rounds);
	}
}
