#pragma once

#include "common/WidgetNames.hpp"

#include <cstdint>

// How often the grid's thumbnails are drawn: the user's choice, kept in the
// host's user configuration beside the tile size. Automatic, the default,
// draws every thumbnail every frame while that costs the graphics thread at
// most a tenth of a frame, and past that those that waited longest, as many as
// fit; the lower rates spread the tiles over the frames, so that no frame draws
// them all.
enum class ThumbnailRefresh { Automatic, EveryFrame, EverySecondFrame, TenPerSecond };

// Everything about each rate, in the order of the values: its stored text and
// its menu entry's text key and object name.
struct ThumbnailRefreshRule {
	ThumbnailRefresh value;
	const char *key;
	const char *textKey;
	const char *objectName;
};

inline constexpr ThumbnailRefreshRule thumbnailRefreshRules[] = {
	{ThumbnailRefresh::Automatic, "Automatic", "RefreshAutomatic", WidgetName::refreshAutomatic},
	{ThumbnailRefresh::EveryFrame, "EveryFrame", "RefreshEveryFrame", WidgetName::refreshEveryFrame},
	{ThumbnailRefresh::EverySecondFrame, "EverySecondFrame", "RefreshEverySecondFrame",
	 WidgetName::refreshEverySecondFrame},
	{ThumbnailRefresh::TenPerSecond, "TenPerSecond", "RefreshTenPerSecond", WidgetName::refreshTenPerSecond},
};

// How many video frames apart each thumbnail is drawn when frames come
// `frameIntervalNs` apart: 1 (Automatic and every frame), 2, or as many as
// keep it at most ten a second.
int refreshPeriod(ThumbnailRefresh refresh, uint64_t frameIntervalNs);

// The stored text of a rate, and back; anything else reads as Automatic.
const char *thumbnailRefreshKey(ThumbnailRefresh refresh);
ThumbnailRefresh thumbnailRefreshFromKey(const char *key);

// The user's stored choice; Automatic when there is no configuration or no usable value.
ThumbnailRefresh readThumbnailRefresh();
// Stores the choice when it differs from what is stored; logs when the file cannot be written.
void storeThumbnailRefresh(ThumbnailRefresh refresh);
