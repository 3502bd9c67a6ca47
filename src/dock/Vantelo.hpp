#pragma once

#include "grid/TileSize.hpp"

#include "preview/ThumbnailRefresh.hpp"

#include <obs.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class PreviewSurface;
class SceneGrid;
class QAction;
class QComboBox;
class QEvent;
class QLabel;
class QMenu;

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
	// The grid of the all-scenes mode.
	SceneGrid *sceneGrid() const { return grid; }
	// A tile dropped in the grid moves its scene to this place of the host's order.
	void setSceneMover(std::function<void(const QString &uuid, int to)> mover);
	// The panel's own entries, which a tile's menu shows after its scene's.
	void setPanelEntries(std::function<void(QMenu &)> addEntries);
	// Told when the user changed whether the host's Multiview shows a scene.
	void setMultiviewRefresher(std::function<void()> refresher);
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
	TileSize currentTileSize() const;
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

	void updateGridStatus(const QString &text, bool shown);

	// Which scenes the grid shows and what a click does: the context-menu entries
	void buildSceneChoices();
	void showSceneChoices(bool shown);
	QAction *addPreferenceToggle(const char *textKey, const char *objectName, const char *key, const char *failure,
				     void (SceneGrid::*apply)(bool));

	// Tile size and thumbnail refresh: the context-menu entries
	void buildTileSizeMenu();
	void chooseTileSize(TileSize size);
	void buildRefreshMenu();
	void chooseThumbnailRefresh(ThumbnailRefresh refresh);

	QComboBox *modeCombo = nullptr;
	QComboBox *fixedSceneCombo = nullptr;
	PreviewSurface *preview = nullptr;
	QLabel *statusLabel = nullptr;
	QString fixedSceneUuid;
	bool ready = true;
	bool active = false;
	bool refreshPending = false;
	SceneGrid *grid = nullptr;
	bool relayoutPending = false;
	QList<QPointer<QWidget>> ancestors;
	QMenu *tileSizeMenu = nullptr;
	ThumbnailRefresh thumbnailRefresh = ThumbnailRefresh::Automatic;
	QMenu *refreshMenu = nullptr;
	QAction *showHiddenAction = nullptr;
	QAction *onlyMultiviewAction = nullptr;
	QMenu *clickMenu = nullptr;
};
