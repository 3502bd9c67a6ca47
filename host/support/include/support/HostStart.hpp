#pragma once

#include <standin/Host.hpp>

#include <string>

class QAction;

namespace support {

// Options that load the plug-in built with this tree, with its data folder,
// into a host keeping its configuration in `configDir`.
standin::HostOptions pluginOptions(const std::string &configDir);

// Stores the plug-in's preference `key` in the user configuration of a host
// started on `configDir`, as a user's earlier choice would have; for a host not
// running yet.
void presetPreference(const std::string &configDir, const char *key, const char *value);
// The thumbnails drawn every frame. At the default rate, Automatic, how many
// a frame draws follows how fast the machine draws them; what counts pictures
// frame by frame, and is not about that rate, fixes the rate first.
void presetEveryFrame(const std::string &configDir);

// The plug-in's entry in the host's view-mode menu, or null when it has none.
QAction *livePreviewEntry(standin::Host &host);
// The user picks the live-preview entry; what it queues is delivered.
void showLivePreview(standin::Host &host);

} // namespace support
