// The grid for the keyboard: one stop in the focus chain, on one tile at a
// time. Tab enters on the current scene's tile, arrows, Home, End and the page
// keys move between tiles, Enter and Space act as a click, Tab leaves. Typing
// opens the grid's filter (VanteloFilter.cpp).
#include "Vantelo.hpp"
#include "SceneTile.hpp"
#include "TileNavigation.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScrollArea>

#include <algorithm>

// Only the stop takes Tab focus, so the grid is passed through as one control.
// It follows the fixed-scene selector, whether that is shown or not, so Tab
// reaches the grid next from the panel's selectors.
void Vantelo::setTabStop(SceneTile *stop)
{
	for (SceneTile *tile : tileOrder)
		tile->setFocusPolicy(tile == stop ? Qt::TabFocus : Qt::NoFocus);
	if (stop)
		QWidget::setTabOrder(fixedSceneCombo, stop);
}

SceneTile *Vantelo::focusedTile() const
{
	for (SceneTile *tile : tileOrder)
		if (tile->hasFocus())
			return tile;
	return nullptr;
}

void Vantelo::focusTile(SceneTile *tile)
{
	setTabStop(tile);
	tile->setFocus(Qt::OtherFocusReason);
	scrollArea->ensureWidgetVisible(tile, 0, gridLayout->spacing());
}

bool Vantelo::withShortcutModifier(const QKeyEvent *event)
{
	return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool Vantelo::handleGridKey(QKeyEvent *event)
{
	SceneTile *tile = focusedTile();
	if (!tile || withShortcutModifier(event))
		return false;

	switch (event->key()) {
	case Qt::Key_Return:
	case Qt::Key_Enter:
	case Qt::Key_Space:
		activateScene(tile->sceneUuid());
		return true;
	default:
		break;
	}

	int key = event->key();
	if (layoutDirection() == Qt::RightToLeft && (key == Qt::Key_Left || key == Qt::Key_Right))
		key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
	const int rowHeight = tile->height() + gridLayout->spacing();
	const int pageRows = scrollArea->viewport()->height() / std::max(1, rowHeight);
	const int count = static_cast<int>(shownTiles.size());
	const int index = static_cast<int>(std::find(shownTiles.begin(), shownTiles.end(), tile) - shownTiles.begin());
	const int target = tileAfterKey(key, index, count, std::max(1, columnCount), pageRows);
	if (target < 0)
		return false;
	focusTile(shownTiles[target]);
	return true;
}
