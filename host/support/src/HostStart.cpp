/*
 * Prepares a host's options for loading the plug-in and works its live-preview menu entry. The
 * entry is found by object name, so the translated menu text does not matter.
 */
#include "support/HostStart.hpp"
#include "support/EventPump.hpp"

#include <WidgetNames.hpp>

#include <QAction>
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
	// Without an entry nothing is triggered, but queued events are still delivered.
	if (QAction *entry = livePreviewEntry(host))
		entry->trigger();
	pumpEvents();
}

} // namespace support
