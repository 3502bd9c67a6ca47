/*
 * Finds the module's panel in the running host and works it as a user would, for the tests built
 * on this fixture. SetUp() keeps the panel's widgets in dock, which the steps and the readers of
 * the panel's state use, so it has to succeed first. Each step triggers an action or picks an
 * item, runs the event loop and then asserts the outcome.
 */
#include "ModuleHost.hpp"

#include <standin/ObsStandin.hpp>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>

#include <util/config-file.h>

void ModuleHost::SetUp()
{
	HostFixture::SetUp();
	ASSERT_TRUE(moduleLoaded());
	dock = findDock();
	ASSERT_TRUE(dock.complete());
}

DockProbe ModuleHost::findDock() const
{
	// host() is not const, hence the cast; nothing is changed through it.
	QWidget *window = const_cast<ModuleHost *>(this)->host().mainWindow();
	DockProbe translated = DockProbe::find(window, QStringLiteral("Display mode"), QStringLiteral("Fixed Scene"));
	// Without locale files the accessible names are the keys themselves.
	return translated.complete() ? translated
				     : DockProbe::find(window, QStringLiteral("Mode"), QStringLiteral("FixedScene"));
}

QAction *ModuleHost::livePreviewEntry() const
{
	return support::livePreviewEntry(const_cast<ModuleHost *>(this)->host());
}

void ModuleHost::enterLivePreview()
{
	QAction *entry = livePreviewEntry();
	ASSERT_NE(entry, nullptr);
	entry->trigger();
	processEvents();
	ASSERT_TRUE(dock.dock->isVisible());
}

void ModuleHost::leaveLivePreview()
{
	host().listModeAction()->trigger();
	processEvents();
	ASSERT_FALSE(dock.dock->isVisible());
}

void ModuleHost::chooseMode(int mode)
{
	// findData() gives -1 for a mode without a row, which the assert stops before it is used as an
	// index.
	const int index = dock.modeCombo->findData(mode);
	ASSERT_GE(index, 0);
	UserActions::chooseItem(dock.modeCombo, index);
	processEvents();
	ASSERT_EQ(currentMode(), mode);
}

int ModuleHost::currentMode() const
{
	return dock.modeCombo->currentData().toInt();
}

QString ModuleHost::status() const
{
	return dock.statusLabel->text();
}

int ModuleHost::frontendCalls(const char *function)
{
	return host().frontendCalls(function);
}

bool ModuleHost::livePreviewPreference() const
{
	config_t *config = const_cast<ModuleHost *>(this)->host().userConfig();
	// Without a user configuration the preference reads as off.
	return config && config_get_bool(config, "Vantelo", "LivePreview");
}

void ModuleHost::setLivePreviewPreference(bool on)
{
	config_t *config = host().userConfig();
	ASSERT_NE(config, nullptr);
	config_set_bool(config, "Vantelo", "LivePreview", on);
}
