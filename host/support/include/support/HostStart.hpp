#pragma once

#include <standin/Host.hpp>

#include <string>

class QAction;

namespace support {

// Options that load the plug-in built with this tree, with its data folder,
// into a host keeping its configuration in `configDir`.
standin::HostOptions pluginOptions(const std::string &configDir);

// The plug-in's entry in the host's view-mode menu, or null when it has none.
QAction *livePreviewEntry(standin::Host &host);
// The user picks the live-preview entry; what it queues is delivered.
void showLivePreview(standin::Host &host);

} // namespace support
