#pragma once

#include "DockProbe.hpp"

#include <standin/Host.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The real module loaded into the stand-in host, the way the user reaches the
// panel: the live-preview entry of the Scenes panel's view-mode menu. The
// graphics thread does not run; tests render frames on demand. After each test
// the host exits and everything the module took must have been given back.
class DockHostTest : public ::testing::Test {
protected:
	void TearDown() override;

	// Starts the host with these scenes in a new collection. `moduleData`, when
	// given, is the module's saved object (JSON) that the collection hands back.
	void startHost(const std::vector<std::string> &scenes, const std::string &moduleData = {});
	// The user picks the live-preview entry, or the host's list entry.
	void showLivePreview();
	void showSceneList();

	standin::Host &host() { return *running; }
	obs_source_t *scene(const std::string &name) const;
	static QString uuidOf(obs_source_t *source);
	// The module's object as saved by the host's last save of this collection.
	std::string savedString(const char *key) const;
	long long savedInt(const char *key) const;

	DockProbe probe;

private:
	QTemporaryDir configDir;
	std::unique_ptr<standin::Host> running;
};
