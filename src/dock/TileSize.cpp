#include "TileSize.hpp"

#include "common/UserPreferences.hpp"

#include <algorithm>

namespace {

// A key of its own, as text: a version that knows only "LivePreview" never reads it.
constexpr const char *configKey = "TileSize";

struct SizeRule {
	TileSize value;
	const char *key;
	int columnStep; // viewport pixels per column
};

// Small fits two columns in the host's default Scenes panel and three in 400
// pixels; Medium is the grid's original step.
constexpr SizeRule sizeRules[] = {
	{TileSize::Small, "Small", 100},
	{TileSize::Medium, "Medium", 135},
	{TileSize::Large, "Large", 200},
};

const SizeRule &ruleOf(TileSize size)
{
	return sizeRules[static_cast<int>(size)];
}

} // namespace

int gridColumns(TileSize size, int width)
{
	return std::max(1, width / ruleOf(size).columnStep);
}

TileSize stepTileSize(TileSize size, int steps)
{
	const int last = static_cast<int>(TileSize::Large);
	return static_cast<TileSize>(std::clamp(static_cast<int>(size) + steps, 0, last));
}

const char *tileSizeKey(TileSize size)
{
	return ruleOf(size).key;
}

TileSize tileSizeFromKey(const char *key)
{
	return preferenceFromText(sizeRules, key, TileSize::Medium);
}

TileSize readTileSize()
{
	return tileSizeFromKey(readPreferenceText(configKey));
}

void storeTileSize(TileSize size)
{
	storePreferenceText(configKey, tileSizeKey(size), "[Vantelo] Could not save the tile size preference");
}
