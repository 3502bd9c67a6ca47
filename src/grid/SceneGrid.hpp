#pragma once

#include "TileSize.hpp"

#include <QString>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QLineEdit;
class SceneGridView;

// The all-scenes mode of the panel: the grid of every scene in the host's
// order, and above it the type-to-filter field. A click switches to the
// scene (its preview in studio mode), a drag moves it in the host's order.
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

	SceneGridView *view() const { return grid; }
	QLineEdit *filterField() const { return field; }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	// Whether the scene was live and made the program (or preview) scene.
	bool activateScene(const QString &uuid);
	void doubleActivateScene(const QString &uuid);
	void updateStatus();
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
	bool ready = true;
};
