// The grid's tile size: Small, Medium or Large, chosen from the panel's context
// menu or with Ctrl + wheel over the grid, and kept as the user's preference.
#include "Vantelo.hpp"
#include "WidgetNames.hpp"

#include "module/ModuleText.hpp"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWheelEvent>

namespace {

struct SizeEntry {
	TileSize size;
	const char *textKey;
	const char *objectName;
};

constexpr SizeEntry sizeEntries[] = {
	{TileSize::Small, "TileSizeSmall", WidgetName::tileSizeSmall},
	{TileSize::Medium, "TileSizeMedium", WidgetName::tileSizeMedium},
	{TileSize::Large, "TileSizeLarge", WidgetName::tileSizeLarge},
};

constexpr int wheelStep = 120; // one notch of a wheel, in eighths of a degree

} // namespace

// The panel's context menu offers the dock's own actions after the host's
// view entries: here, one submenu with the three sizes.
void Vantelo::buildTileSizeMenu()
{
	tileSizeMenu = new QMenu(moduleText("TileSize"), this);
	tileSizeMenu->setObjectName(QLatin1String(WidgetName::tileSizeMenu));
	tileSizeMenu->menuAction()->setObjectName(QLatin1String(WidgetName::tileSizeAction));
	auto *group = new QActionGroup(tileSizeMenu);
	for (const SizeEntry &entry : sizeEntries) {
		QAction *action = tileSizeMenu->addAction(moduleText(entry.textKey));
		action->setObjectName(QString::fromLatin1(entry.objectName));
		action->setCheckable(true);
		action->setChecked(entry.size == tileSize);
		action->setData(static_cast<int>(entry.size));
		group->addAction(action);
	}
	connect(group, &QActionGroup::triggered, this,
		[this](QAction *action) { chooseTileSize(static_cast<TileSize>(action->data().toInt())); });
	addAction(tileSizeMenu->menuAction());
}

void Vantelo::setTileSize(TileSize size)
{
	if (size == tileSize)
		return;
	tileSize = size;
	for (QAction *action : tileSizeMenu->actions())
		if (action->data().toInt() == static_cast<int>(size))
			action->setChecked(true);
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
