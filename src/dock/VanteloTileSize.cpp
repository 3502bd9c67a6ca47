// The grid's tile size: Small, Medium or Large, chosen from the panel's context
// menu or with Ctrl + wheel over the grid, and kept as the user's preference.
#include "ChoiceMenu.hpp"
#include "Vantelo.hpp"
#include "common/WidgetNames.hpp"

#include "grid/SceneGrid.hpp"

// The panel's context menu offers the dock's own actions after the host's
// view entries: here, one submenu with the three sizes.
void Vantelo::buildTileSizeMenu()
{
	tileSizeMenu = addChoiceMenu(this, {"TileSize", WidgetName::tileSizeMenu, WidgetName::tileSizeAction},
				     tileSizeRules, static_cast<int>(currentTileSize()),
				     [this](int size) { chooseTileSize(static_cast<TileSize>(size)); });
}

TileSize Vantelo::currentTileSize() const
{
	return grid->tileSize();
}

void Vantelo::setTileSize(TileSize size)
{
	grid->setTileSize(size);
	checkChoice(tileSizeMenu, static_cast<int>(size));
}

void Vantelo::chooseTileSize(TileSize size)
{
	setTileSize(size);
	storeTileSize(size);
}
