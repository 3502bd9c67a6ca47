/*
 * Turns a tile size into a column count, a neighbouring size or its stored text, and text back
 * into a size. The enum value is the index into tileSizeRules, so the table's order matters.
 */
#include "TileSize.hpp"

#include "common/UserPreferences.hpp"

#include <algorithm>

namespace {

// A key of its own, as text: a version that knows only "LivePreview" never reads it.
constexpr const char *configKey = "TileSize";

const TileSizeRule &ruleOf(TileSize size)
{
	return tileSizeRules[static_cast<int>(size)];
}

static_assert(inValueOrder(tileSizeRules), "one entry per value, in the order of the values");

} // namespace

int gridColumns(TileSize size, int width)
{
	// At Medium, 400 pixels give 400 / 135 = 2 columns; 90 give 0, raised to 1.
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
	return preferenceFromText(tileSizeRules, key, TileSize::Medium);
}

TileSize readTileSize()
{
	return tileSizeFromKey(readPreferenceText(configKey));
}

void storeTileSize(TileSize size)
{
	storePreferenceText(configKey, tileSizeKey(size), "[Vantelo] Could not save the tile size preference");
}
