// The grid's tile size: Small, Medium or Large, chosen from the panel's context
// menu or with Ctrl + wheel over the grid, and kept as the user's preference.
#include "ChoiceMenu.hpp"
#include "Vantelo.hpp"
#include "common/WidgetNames.hpp"

#include <QWheelEvent>

namespace {

constexpr int wheelStep = 120; // one notch of a wheel, in eighths of a degree

} // namespace

// The panel's context menu offers the dock's own actions after the host's
// view entries: here, one submenu with the three sizes.
void Vantelo::buildTileSizeMenu()
{
	tileSizeMenu = addChoiceMenu(this, {"TileSize", WidgetName::tileSizeMenu, WidgetName::tileSizeAction},
				     tileSizeRules, static_cast<int>(tileSize),
				     [this](int size) { chooseTileSize(static_cast<TileSize>(size)); });
}

void Vantelo::setTileSize(TileSize size)
{
	if (size == tileSize)
		return;
	tileSize = size;
	checkChoice(tileSizeMenu, static_cast<int>(size));
	// The width is unchanged, so only a forgotten layout makes the next pass a full one.
	layoutWidth = -1;
	if (!tileOrder.empty())
		layoutGrid();
}

void Vantelo::chooseTileSize(TileSize size)
{
	setTileSize(size);
	storeTileSize(size);
}

// Wheel away from the user for larger tiles, towards for smaller, as zooming
// does elsewhere; a smooth wheel or touchpad adds up to whole steps.
bool Vantelo::zoomByWheel(QWheelEvent *event)
{
	if (!(event->modifiers() & Qt::ControlModifier))
		return false;
	wheelDelta += event->angleDelta().y();
	const int steps = wheelDelta / wheelStep;
	wheelDelta -= steps * wheelStep;
	if (steps != 0)
		chooseTileSize(stepTileSize(tileSize, steps));
	event->accept();
	return true;
}
