#pragma once

#include "common/WidgetNames.hpp"

// How large the grid's tiles are drawn: the user's choice, kept in the host's
// user configuration beside the live-preview preference. Medium is the grid as
// it has always been laid out.
enum class TileSize { Small, Medium, Large };

// Everything about each size, in the order of the values: its stored text, its
// menu entry's text key and object name, and the viewport pixels per column.
struct TileSizeRule {
	TileSize value;
	const char *key;
	const char *textKey;
	const char *objectName;
	int columnStep;
};

// Small fits two columns in the host's default Scenes panel and three in 400
// pixels; Medium is the grid's original step.
inline constexpr TileSizeRule tileSizeRules[] = {
	{TileSize::Small, "Small", "TileSizeSmall", WidgetName::tileSizeSmall, 100},
	{TileSize::Medium, "Medium", "TileSizeMedium", WidgetName::tileSizeMedium, 135},
	{TileSize::Large, "Large", "TileSizeLarge", WidgetName::tileSizeLarge, 200},
};

// Columns for a grid `width` pixels wide (the viewport less the scroll bar's room).
int gridColumns(TileSize size, int width);
// One step smaller (negative `steps`) or larger, stopping at Small and Large.
TileSize stepTileSize(TileSize size, int steps);

// The stored text of a size, and back; anything else reads as Medium.
const char *tileSizeKey(TileSize size);
TileSize tileSizeFromKey(const char *key);

// The user's stored choice; Medium when there is no configuration or no usable value.
TileSize readTileSize();
// Stores the choice when it differs from what is stored; logs when the file cannot be written.
void storeTileSize(TileSize size);
