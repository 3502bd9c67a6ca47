#pragma once

#include "SceneFilter.hpp"
#include "SceneModel.hpp"
#include "TileDrag.hpp"
#include "TileDelegate.hpp"
#include "TilePictures.hpp"

#include <QInputEvent>
#include <QListView>

#include <functional>

// The grid of scene tiles: Qt's list view over the host's scenes, filled row
// by row in equal cells, each tile painted by the delegate. No widget per
// scene: a scene is a row of the model, named by its UUID. Only the tiles in
// view of a window on screen draw their pictures.
class SceneGridView : public QListView {
public:
	explicit SceneGridView(QWidget *parent);
	~SceneGridView() override;

	SceneModel &scenes() { return model; }
	SceneFilter &shown() { return filter; }
	TileDelegate &tileDelegate() { return delegate; }
	const TilePictures &tilePictures() const { return pictures; }

	// What the user does with a tile, by its scene's UUID: a click, a
	// double-click, and Enter, Space or a screen reader's press.
	std::function<void(const QString &)> onClick;
	std::function<void(const QString &)> onDoubleActivate;
	std::function<void(const QString &)> onActivate;
	// The tile's own menu, asked for with the mouse or the keyboard, at a global point.
	std::function<void(const QString &uuid, const QPoint &at)> onMenu;
	// A key the view does not take itself (the filter's keys); true when taken.
	std::function<bool(QKeyEvent *)> onKey;
	// Ctrl + wheel: whole steps up (larger) or down.
	std::function<void(int steps)> onZoom;
	// A drop: the scene goes to this place of the host's order.
	std::function<void(const QString &uuid, int to)> onMove;
	// Whether a press may start a drag now.
	std::function<bool()> canDrag;

	void setTileSize(TileSize size);
	TileSize tileSize() const { return size; }
	// Pictures are drawn only while allowed (the panel on screen, a collection
	// loaded) and the view shown; a change takes effect at once.
	void setDrawingAllowed(bool allowed);
	void updatePictures();
	// Lays the cells out again for the current width, when it changed.
	void relayout();
	void clearPictures() { pictures.clear(); }

	QModelIndex shownIndex(const QString &uuid) const;
	QString uuidAt(const QModelIndex &index) const;
	// The tile's own rectangle, without the gap around it, in the viewport.
	QRect tileRect(const QModelIndex &index) const;
	int columns() const { return delegate.tileLayout().columns; }
	// Ctrl, Alt or Meta is held: the key is a shortcut, the host's or the grid's own.
	static bool withShortcutModifier(const QInputEvent *event)
	{
		return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
	}
	// The drag under way, for the probes and for painting; inactive otherwise.
	const TileDrag &drag() const { return dragging; }
	// Ends the drag under way as Escape does: nothing moves, and its release is no click.
	void cancelDrag();
	// Opens the editor on the name of the scene's tile, brought into view.
	void renameScene(const QString &uuid);
	// The keyboard goes to the scene's tile and shows its frame there.
	void frameScene(const QString &uuid);

protected:
	QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
	QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
							     const QEvent *event = nullptr) const override;
	void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
			 const QList<int> &roles = QList<int>()) override;
	void keyPressEvent(QKeyEvent *event) override;
	void contextMenuEvent(QContextMenuEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void mouseDoubleClickEvent(QMouseEvent *event) override;
	void wheelEvent(QWheelEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void changeEvent(QEvent *event) override;
	void scrollContentsBy(int dx, int dy) override;
	void focusInEvent(QFocusEvent *event) override;

private:
	int layoutWidth() const;
	bool hitsTile(const QPoint &pos, QModelIndex &index) const;
	TileDrag::Drop dropAt(const QPoint &pos) const;
	int sceneSlot(int slot) const;
	void openMenuOnKeyboardTile();
	void repaintScene(const QString &uuid);
	void finishDrag();
	void schedulePictures();
	void showFocusFrame(bool shown);
	void pressSelected();

	SceneModel model;
	SceneFilter filter{model};
	TilePictures pictures;
	TileDelegate delegate;
	TileDrag dragging;
	TileSize size = TileSize::Medium;
	bool allowed = false;
	bool exposed = false; // between a show and a hide event: a minimized window's widgets stay visible
	bool picturesPending = false;
	int wheelDelta = 0;         // wheel turned with Ctrl, not yet a whole step
	bool cancelledDrag = false; // until the release that ends a drag cancelled with Escape
};
