#include "preview/ThumbnailRefresh.hpp"

#include "common/UserPreferences.hpp"

#include <algorithm>

namespace {

constexpr const char *configKey = "ThumbnailRefresh";

constexpr uint64_t tenthOfASecond = 100000000; // ns

static_assert(inValueOrder(thumbnailRefreshRules), "one entry per value, in the order of the values");

} // namespace

int refreshPeriod(ThumbnailRefresh refresh, uint64_t frameIntervalNs)
{
	switch (refresh) {
	case ThumbnailRefresh::EverySecondFrame:
		return 2;
	case ThumbnailRefresh::TenPerSecond:
		if (frameIntervalNs == 0)
			return 1;
		// Rounded up, so never more than ten a second, but with a hundredth of a
		// frame's slack: 29.97 fps draws every third frame, not every fourth.
		return static_cast<int>(std::max<uint64_t>(
			1, (tenthOfASecond + frameIntervalNs - 1 - frameIntervalNs / 100) / frameIntervalNs));
	case ThumbnailRefresh::Automatic:
	case ThumbnailRefresh::EveryFrame:
		break;
	}
	return 1;
}

const char *thumbnailRefreshKey(ThumbnailRefresh refresh)
{
	return thumbnailRefreshRules[static_cast<int>(refresh)].key;
}

ThumbnailRefresh thumbnailRefreshFromKey(const char *key)
{
	return preferenceFromText(thumbnailRefreshRules, key, ThumbnailRefresh::Automatic);
}

ThumbnailRefresh readThumbnailRefresh()
{
	return thumbnailRefreshFromKey(readPreferenceText(configKey));
}

void storeThumbnailRefresh(ThumbnailRefresh refresh)
{
	storePreferenceText(configKey, thumbnailRefreshKey(refresh),
			    "[Vantelo] Could not save the thumbnail refresh preference");
}
