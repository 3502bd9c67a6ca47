#pragma once

#include "TileAccessible.hpp"
#include "TileSize.hpp"

#include "preview/ThumbnailRefresh.hpp"

#include <obs.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class PreviewSurface;
class QComboBox;
class QGridLayout;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QWheelEvent;
class SceneTile;

// The live-preview panel shown in place of the host's scenes list: a grid of
// every scene, or one large preview of the program, preview or a fixed scene.
class Vantelo : public QWidget {
public:
	explicit Vantelo(QWidget *parent);
	~Vantelo() override;

	void updateView();
	void setActive(bool on);
	void resetToWaiting();
	void shutdown();
	void scheduleRefresh();
	void scheduleRelayout();
	// Posted from any thread (QCoreApplication::postEvent, which takes it
	// over): the dock updates its view when the event arrives. An event
	// carries no data that another thread wrote for the dock to read.
	static QEvent *newUpdateRequest();

	// A scene collection is loaded and may be queried.
	void setReady(bool isReady);
	bool isReady() const { return ready; }
	bool isActive() const { return active; }

	void saveState(obs_data_t *saveData) const;
	void loadState(obs_data_t *saveData);

	// The user's tile size, applied at once; setTileSize does not store it.
	TileSize currentTileSize() const { return tileSize; }
	void setTileSize(TileSize size);
	// How often the tiles' pictures are drawn, applied at once; setThumbnailRefresh does not store it.
	ThumbnailRefresh currentThumbnailRefresh() const { return thumbnailRefresh; }
	void setThumbnailRefresh(ThumbnailRefresh refresh);

	QSize sizeHint() const override;

protected:
	void customEvent(QEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	int currentMode() const;
	void selectMode(int mode);
	void onModeChanged();
	void onFixedSceneChanged(int index);
	void rebuildFixedSceneList();
	obs_source_t *chooseScene(int mode, bool &fallback) const;
	void showSingleScene(int mode);
	void watchAncestors();
	bool onScreen() const;
	void updateRendering();

	// Scene grid
	void refreshGrid();
	// Whether the scene was live and made the program (or preview) scene.
	bool activateScene(const QString &uuid);
	void doubleActivateScene(const QString &uuid);
	void layoutGrid();
	int reserveScrollBarRoom();
	void placeTile(SceneTile *tile, int index, QSize tileAndPreview);
	void leaveGrid(SceneTile *tile);
	void updateTileVisibility();
	void clearTiles();
	void retireTile(SceneTile *tile);
	void updateGridStatus();

	// Type to filter: a field above the grid, open while the user narrows the grid by name
	bool filterOpen() const;
	std::vector<SceneTile *> matchingTiles() const;
	void showMatchingTiles(SceneTile *current);
	bool closeFilterByKey(QKeyEvent *event);
	bool openFilterByKey(QKeyEvent *event);
	void openFilter(const QString &typed);
	void closeFilter();
	bool handleFilterKey(QKeyEvent *event);
	void leaveFilter();
	void updateFrame();

	// Tile size and thumbnail refresh: the context-menu entries and Ctrl + wheel
	void buildTileSizeMenu();
	void chooseTileSize(TileSize size);
	bool zoomByWheel(QWheelEvent *event);
	void buildRefreshMenu();
	void chooseThumbnailRefresh(ThumbnailRefresh refresh);

	// Keyboard: the grid is one stop in the focus chain, on one tile at a time
	bool handleGridKey(QKeyEvent *event);
	// Ctrl, Alt or Meta is held: the key is a shortcut, the host's or the grid's own.
	static bool withShortcutModifier(const QKeyEvent *event);
	void setTabStop(SceneTile *stop);
	void focusTile(SceneTile *tile);
	SceneTile *focusedTile() const;

	TileAccessibility tileAccessibility;
	QComboBox *modeCombo = nullptr;
	QComboBox *fixedSceneCombo = nullptr;
	PreviewSurface *preview = nullptr;
	QLabel *statusLabel = nullptr;
	QString fixedSceneUuid;
	bool ready = true;
	bool active = false;
	bool refreshPending = false;
	QScrollArea *scrollArea = nullptr;
	QWidget *gridHost = nullptr;
	QGridLayout *gridLayout = nullptr;
	QHash<QString, SceneTile *> tiles;
	std::vector<SceneTile *> tileOrder;
	std::vector<SceneTile *> shownTiles; // the tiles in the grid: all of tileOrder, or those the filter matches
	QLineEdit *filterField = nullptr;
	QPointer<SceneTile> framedTile;
	int columnCount = 0;
	int layoutWidth = -1;
	bool relayoutPending = false;
	QList<QPointer<QWidget>> ancestors;
	TileSize tileSize = TileSize::Medium;
	QMenu *tileSizeMenu = nullptr;
	ThumbnailRefresh thumbnailRefresh = ThumbnailRefresh::Automatic;
	QMenu *refreshMenu = nullptr;
	int wheelDelta = 0; // wheel turned with Ctrl, not yet a whole step
};
