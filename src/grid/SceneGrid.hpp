#pragma once

#include "ClickAction.hpp"
#include "TileSize.hpp"

#include <obs.h>

#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class ClickMark;
class QKeyEvent;
class QLineEdit;
class QMenu;
class SceneGridView;

// The all-scenes mode of the panel: the grid of every scene in the host's
// order, and above it the type-to-filter field. A click switches to the
// scene (its preview in studio mode), as the user's click choice allows; a
// drag moves it in the host's order; a right-click opens the tile's own menu.
// Scenes the user hid in the panel have no tile unless asked for.
class SceneGrid : public QWidget {
public:
	explicit SceneGrid(QWidget *parent);
	~SceneGrid() override;

	// Reads the host's scenes, marks and order again.
	void refresh();
	// Lets every scene go: no tile, no picture, the filter closed.
	void clear();
	// Whether a collection is loaded, so that clicks may switch scenes.
	void setReady(bool isReady) { ready = isReady; }
	// Pictures are drawn while the panel is on screen; the grid finds its tiles in view.
	void setDrawingAllowed(bool allowed);
	void relayout();

	void setTileSize(TileSize size);
	TileSize tileSize() const;
	void closeFilter();
	bool filterOpen() const;

	// The status line's text for the grid, and whether it shows.
	std::function<void(const QString &text, bool shown)> onStatus;
	// The user chose a size with Ctrl + wheel over the grid.
	std::function<void(TileSize)> onTileSizeChosen;
	// A tile was dropped at `to` in the host's order; unset, tiles cannot be dragged.
	std::function<void(const QString &uuid, int to)> onMoveScene;

	// Scenes hidden in the panel, by UUID (kept with the collection). This
	// and the choice of Multiview scenes apply at the next refresh.
	void setHiddenScenes(QSet<QString> uuids);
	const QSet<QString> &hiddenScenes() const { return hidden; }
	// Per user: hidden scenes shown dimmed; scenes the host keeps out of its Multiview hidden too.
	void setShowHidden(bool show);
	bool showsHidden() const;
	void setOnlyMultiviewScenes(bool only);
	bool onlyMultiviewScenes() const { return onlyMultiview; }
	void setClickAction(ClickAction action);
	ClickAction clickAction() const { return clicks; }

	// The user hid or unhid a scene.
	std::function<void()> onHiddenChanged;
	// The user changed whether the host's Multiview shows a scene.
	std::function<void()> onMultiviewChanged;
	// Adds the panel's own entries to a tile's menu, after its scene's.
	std::function<void(QMenu &)> addPanelEntries;

	SceneGridView *view() const { return grid; }
	QLineEdit *filterField() const { return field; }
	ClickMark *clickMark() const { return mark; }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	// Whether the scene was live and made the program (or preview) scene.
	bool activateScene(const QString &uuid);
	// A click, Enter (or Space, or a screen reader's press) and a double-click, as the click choice says.
	void clickScene(const QString &uuid);
	void pressScene(const QString &uuid);
	void doubleActivateScene(const QString &uuid);
	void tellLocked();
	// The grid's tooltip, for studio mode as the last refresh found it.
	void updateHint();
	void updateStatus();
	bool hiddenNow(obs_source_t *scene, const QString &uuid) const;

	// A tile's menu and what it asks for
	void showTileMenu(const QString &uuid, const QPoint &at);
	void setSceneHidden(const QString &uuid, bool isHidden);
	void renameScene(const QString &uuid, const QString &typed);
	void placeKeyboard(const QString &currentScene);

	// Type to filter
	bool handleGridKey(QKeyEvent *event);
	bool openFilterByKey(QKeyEvent *event);
	void openFilter(const QString &typed);
	bool handleFilterKey(QKeyEvent *event);
	void leaveFilter();
	void applyFilter();
	void updateFrame();
	void focusScene(const QString &uuid);
	QString framedScene() const;

	QLineEdit *field = nullptr;
	SceneGridView *grid = nullptr;
	ClickMark *mark = nullptr;
	bool ready = true;
	QSet<QString> hidden;
	bool onlyMultiview = false;
	int hiddenCount = 0; // rows hidden at the last refresh
	ClickAction clicks = ClickAction::Switch;
	bool studioSeen = false;
	QTimer lockNotice; // while the status line says that switching is locked
};
