/*
 * Prepares a host's options and its user configuration on disk, and switches the live preview on
 * through the host's view-mode menu. The preset functions need only a directory and edit the file
 * there, while the live-preview functions work on a host object and its menu.
 */
#include "support/HostStart.hpp"
#include "support/EventPump.hpp"

#include <WidgetNames.hpp>

#include <util/config-file.h>

#include <QAction>
#include <QDir>
#include <QMenu>

namespace support {

standin::HostOptions pluginOptions(const std::string &configDir)
{
	standin::HostOptions options;
	options.modulePath = VANTELO_MODULE_PATH;
	options.moduleDataPath = VANTELO_DATA_PATH;
	options.configDir = configDir;
	return options;
}

void presetPreference(const std::string &configDir, const char *key, const char *value)
{
	QDir().mkpath(QString::fromStdString(configDir));
	config_t *config = nullptr;
	// A missing file is created and an existing one keeps its other values; if neither works,
	// nothing is preset and the caller is not told.
	if (config_open(&config, standin::Host::userConfigPath(configDir).c_str(), CONFIG_OPEN_ALWAYS) !=
	    CONFIG_SUCCESS)
		return;
	config_set_string(config, "Vantelo", key, value);
	config_save(config);
	config_close(config);
}

void presetEveryFrame(const std::string &configDir)
{
	presetPreference(configDir, "ThumbnailRefresh", "EveryFrame");
}

QAction *livePreviewEntry(standin::Host &host)
{
	QMenu *menu = host.viewModeMenu();
	if (!menu)
		return nullptr;
	for (QAction *action : menu->actions()) {
		if (action->objectName() == QLatin1String(WidgetName::livePreviewAction))
			return action;
	}
	return nullptr;
}

void showLivePreview(standin::Host &host)
{
	// Without the menu or its entry nothing is triggered, yet events are still pumped.
	if (QAction *entry = livePreviewEntry(host))
		entry->trigger();
	pumpEvents();
}

} // namespace support
