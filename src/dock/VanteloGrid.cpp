// The scene grid of the all-scenes mode: one tile per scene, kept alive across
// refreshes, laid out for the viewport width, rendering only while in view.
#include "Vantelo.hpp"
#include "SceneLookup.hpp"
#include "SceneTile.hpp"

#include "common/ModuleText.hpp"
#include "common/SceneList.hpp"
#include "preview/PreviewSurface.hpp"

#include <obs-frontend-api.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

void Vantelo::refreshGrid()
{
	OBSSourceAutoRelease programScene = obs_frontend_get_current_scene();
	const bool studioMode = obs_frontend_preview_program_mode_active();
	OBSSourceAutoRelease previewScene = studioMode ? obs_frontend_get_current_preview_scene() : nullptr;

	std::vector<SceneTile *> newOrder;
	SceneTile *currentTile = nullptr; // where Tab enters the grid
	QHash<QString, SceneTile *> leftovers = tiles;
	{
		SceneList scenes;
		newOrder.reserve(scenes.size());
		for (obs_source_t *scene : scenes) {
			const QString uuid = QString::fromUtf8(obs_source_get_uuid(scene));
			SceneTile *tile = tiles.value(uuid);
			if (!tile) {
				tile = new SceneTile(
					uuid, [this](const QString &id) { activateScene(id); }, gridHost);
				tile->onDoubleClicked = [this](const QString &id) { doubleActivateScene(id); };
				tiles.insert(uuid, tile);
			}
			leftovers.remove(uuid);
			tile->setScene(scene, scene == programScene, scene == previewScene);
			if (scene == (studioMode ? previewScene : programScene))
				currentTile = tile;
			newOrder.push_back(tile);
		}
	}

	// Scenes that are gone lose their tiles' pictures and references now.
	for (auto it = leftovers.cbegin(); it != leftovers.cend(); ++it) {
		tiles.remove(it.key());
		retireTile(it.value());
	}

	if (newOrder != tileOrder) {
		tileOrder = std::move(newOrder);
		layoutWidth = -1;
	}
	showMatchingTiles(currentTile);

	const QString hint = moduleText(studioMode ? "GridHintStudio" : "GridHintProgram");
	scrollArea->setToolTip(hint.arg(static_cast<qulonglong>(tileOrder.size())));
}

// After the scenes or the filter changed: the grid holds the tiles that match,
// and the keyboard's stop, its frame and the status line follow. `current` is
// where Tab enters an unfiltered grid.
void Vantelo::showMatchingTiles(SceneTile *current)
{
	std::vector<SceneTile *> matches = matchingTiles();
	if (matches != shownTiles) {
		shownTiles = std::move(matches);
		layoutWidth = -1;
	}
	layoutGrid();
	scheduleRelayout();
	// While the keyboard is in the grid it stays on its tile.
	if (!focusedTile()) {
		SceneTile *first = shownTiles.empty() ? nullptr : shownTiles.front();
		setTabStop(current && !filterOpen() ? current : first);
	}
	updateFrame();
	updateGridStatus();
}

void Vantelo::updateGridStatus()
{
	if (tileOrder.empty())
		statusLabel->setText(moduleText("NoScenes"));
	else if (filterOpen() && shownTiles.empty())
		statusLabel->setText(moduleText("FilterNoMatch").arg(filterField->text()));
	else if (filterOpen())
		statusLabel->setText(
			moduleText("FilterCount")
				.arg(QString::number(shownTiles.size()), QString::number(tileOrder.size())));
	statusLabel->setVisible(tileOrder.empty() || filterOpen());
}

bool Vantelo::activateScene(const QString &uuid)
{
	if (!ready)
		return false;
	OBSSourceAutoRelease scene = findLiveScene(uuid);
	if (!scene)
		return false;

	// Studio mode as it is now, not as the last refresh saw it.
	if (obs_frontend_preview_program_mode_active())
		obs_frontend_set_current_preview_scene(scene);
	else
		obs_frontend_set_current_scene(scene);
	return true;
}

// In studio mode, with the host's "Transition on double click" on, as the
// host's own scene list does: the scene goes to preview, then the transition
// takes it to program. The setting is read now, so a change applies at once.
// Otherwise a double-click is just a click.
void Vantelo::doubleActivateScene(const QString &uuid)
{
	if (!activateScene(uuid) || !obs_frontend_preview_program_mode_active())
		return;
	config_t *config = obs_frontend_get_user_config();
	if (config && config_get_bool(config, "BasicWindow", "TransitionOnDoubleClick"))
		obs_frontend_preview_program_trigger_transition();
}

// Keeps the vertical scroll bar's room free whether the bar is shown or not,
// and gives the width left for the grid: the column count must not depend on
// the bar that its own result brings or takes away. While the bar is hidden,
// its room stays empty at the right of the grid.
int Vantelo::reserveScrollBarRoom()
{
	const QScrollBar *bar = scrollArea->verticalScrollBar();
	const int reserved = bar->isVisibleTo(scrollArea) ? 0 : bar->sizeHint().width();
	QMargins margins = gridLayout->contentsMargins();
	const int right = margins.left() + reserved;
	if (margins.right() != right) {
		margins.setRight(right);
		gridLayout->setContentsMargins(margins);
	}
	return scrollArea->viewport()->width() - reserved;
}

void Vantelo::layoutGrid()
{
	const int width = reserveScrollBarRoom();
	if (width == layoutWidth)
		return;
	const int columns = gridColumns(tileSize, width);

	while (QLayoutItem *item = gridLayout->takeAt(0))
		delete item;
	// Every column the layout ever had, so none of an earlier, wider layout keeps its stretch.
	for (int column = 0; column < gridLayout->columnCount(); column++)
		gridLayout->setColumnStretch(column, 0);

	columnCount = columns;
	layoutWidth = width;

	// Left and right margins alike; the scroll bar's room is already taken off the width.
	const int margins = 2 * gridLayout->contentsMargins().left();
	const int tileWidth =
		std::max(SceneTile::minWidth, (width - gridLayout->spacing() * (columns - 1) - margins) / columns);
	if (!shownTiles.empty()) {
		const int previewHeight =
			std::max(SceneTile::minPreviewHeight, (tileWidth - SceneTile::sideRoom) * 9 / 16);
		// Qt lays out a shown parent's grid again each time a hidden tile is
		// shown in it; with the grid off until every tile is placed, it is
		// laid out once below, not once for every tile that comes back.
		gridLayout->setEnabled(false);
		for (size_t i = 0; i < shownTiles.size(); i++)
			placeTile(shownTiles[i], static_cast<int>(i), QSize(tileWidth, previewHeight));
		gridLayout->setEnabled(true);
	}

	for (int column = 0; column < columns; column++)
		gridLayout->setColumnStretch(column, 1);
	gridLayout->activate();
	// The scroll area would size the grid to its new height only at a later
	// turn; until then the tiles overlap the view and would all seem in view,
	// each one creating its display. It does so now instead.
	QEvent request(QEvent::LayoutRequest);
	QCoreApplication::sendEvent(scrollArea, &request);

	// shownTiles keeps tileOrder's order, so one walk finds the tiles the filter left out.
	auto shown = shownTiles.cbegin();
	for (SceneTile *tile : tileOrder) {
		if (shown != shownTiles.cend() && *shown == tile)
			++shown;
		else
			leaveGrid(tile);
	}
	updateTileVisibility();
}

// A tile's width is fixed as well as its height: a tile of fixed size whose
// marks or name change does not make the grid lay out all its tiles again.
void Vantelo::placeTile(SceneTile *tile, int index, QSize tileAndPreview)
{
	tile->fitSize(tileAndPreview.width(), tileAndPreview.height());
	gridLayout->addWidget(tile, index / columnCount, index % columnCount);
	tile->show();
}

// A tile the filter leaves out renders nothing, no longer shows its scene and
// is put above the grid, outside it, where none of it can be seen. Hiding it
// would cost several times as much: Qt hides, and later shows, the tile with
// each of its parts, and a key typed at 1,000 scenes moves hundreds of tiles.
// The keyboard, if it was there, moves to the first match.
void Vantelo::leaveGrid(SceneTile *tile)
{
	if (tile->isHidden() || tile->geometry().bottom() < 0)
		return;
	if (tile->hasFocus()) {
		if (shownTiles.empty())
			filterField->setFocus(Qt::OtherFocusReason);
		else
			focusTile(shownTiles.front());
	}
	tile->previewSurface()->setDisplayEnabled(false);
	tile->move(0, -tile->height() - gridLayout->spacing());
}

// Tiles out of the grid were switched off as they left it.
void Vantelo::updateTileVisibility()
{
	QWidget *viewport = scrollArea->viewport();
	const QRect visible(gridHost->mapFrom(viewport, QPoint(0, 0)), viewport->size());
	const bool allowed = ready && scrollArea->isVisible() && onScreen();
	for (SceneTile *tile : shownTiles)
		tile->previewSurface()->setDisplayEnabled(allowed && visible.intersects(tile->geometry()));
}

// A tile may go inside an event that it is still delivering (a right-click on
// its preview whose menu runs its own event loop, in which the view is left or
// the scene removed), so it stops rendering, lets its scene go and leaves the
// grid at once, and is deleted only once control is back in the event loop.
void Vantelo::retireTile(SceneTile *tile)
{
	tile->hide();
	gridLayout->removeWidget(tile);
	tile->previewSurface()->setSource(nullptr, false);
	tile->previewSurface()->destroyDisplay();
	tile->deleteLater();
}

void Vantelo::clearTiles()
{
	tileOrder.clear();
	shownTiles.clear();
	for (SceneTile *tile : std::as_const(tiles))
		retireTile(tile);
	tiles.clear();
	columnCount = 0;
	layoutWidth = -1;
}
