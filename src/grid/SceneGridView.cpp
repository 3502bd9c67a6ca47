#include "SceneGridView.hpp"
#include "TileNavigation.hpp"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int wheelStep = 120; // one notch of a wheel, in eighths of a degree

} // namespace

SceneGridView::SceneGridView(QWidget *parent)
	: QListView(parent), pictures([this](const QString &uuid) { repaintScene(uuid); }), delegate(pictures)
{
	setViewMode(QListView::ListMode);
	setFlow(QListView::LeftToRight);
	setWrapping(true);
	setMovement(QListView::Static);
	setResizeMode(QListView::Adjust);
	setUniformItemSizes(true);
	setSpacing(0);
	// A tile is never selected by the mouse or the keys (selectionCommand); a
	// screen reader's press of a tile selects it, which acts as a click.
	setSelectionMode(QAbstractItemView::SingleSelection);
	setEditTriggers(QAbstractItemView::NoEditTriggers);
	setDragEnabled(false);
	// Only the keyboard brings its tile into view: a program change made
	// elsewhere moves the keyboard's tile, and must not scroll the grid.
	setAutoScroll(false);
	setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setFrameShape(QFrame::NoFrame);
	setMouseTracking(false);
	// The view's own background, under the tiles and between them.
	viewport()->setAutoFillBackground(false);
	// Every tile is a choice, as a button is.
	viewport()->setCursor(Qt::PointingHandCursor);
	setItemDelegate(&delegate);
	setModel(&filter);
	connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { pressSelected(); });

	// Whatever changes which tiles are in view draws the pictures again.
	connect(&filter, &QAbstractItemModel::modelReset, this, [this] { schedulePictures(); });
	connect(&filter, &QAbstractItemModel::layoutChanged, this, [this] { schedulePictures(); });
	connect(&filter, &QAbstractItemModel::rowsInserted, this, [this] { schedulePictures(); });
	connect(&filter, &QAbstractItemModel::rowsRemoved, this, [this] { schedulePictures(); });
	connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
		if (onClick && index.isValid())
			onClick(uuidAt(index));
	});
	connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
		if (onDoubleActivate && index.isValid())
			onDoubleActivate(uuidAt(index));
	});
	dragging.onScroll = [this](int pixels) {
		verticalScrollBar()->setValue(verticalScrollBar()->value() + pixels);
		QMouseEvent moved(QEvent::MouseMove, dragging.pointer(), mapToGlobal(dragging.pointer()), Qt::NoButton,
				  Qt::LeftButton, Qt::NoModifier);
		mouseMoveEvent(&moved);
	};
	relayout();
}

// The renderer's deliveries stop before the pictures and the model go.
SceneGridView::~SceneGridView()
{
	pictures.clear();
	setModel(nullptr);
}

QString SceneGridView::uuidAt(const QModelIndex &index) const
{
	return index.data(SceneModel::UuidRole).toString();
}

QModelIndex SceneGridView::shownIndex(const QString &uuid) const
{
	const int row = model.rowOf(uuid);
	return row < 0 ? QModelIndex() : filter.mapFromSource(model.index(row));
}

QRect SceneGridView::tileRect(const QModelIndex &index) const
{
	return delegate.tileLayout().tile(visualRect(index));
}

/* ---- Layout ------------------------------------------------------------------ */

// The vertical scroll bar's room is kept free whether the bar is shown or not,
// as Qt's list view keeps it for a flow from left to right: the column count
// must not depend on the bar that its own result brings or takes away. While
// the bar is hidden, its room stays empty at the right.
int SceneGridView::layoutWidth() const
{
	const QScrollBar *bar = verticalScrollBar();
	const bool overlaps = style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar) != 0;
	const int reserved = overlaps ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
	return maximumViewportSize().width() - reserved;
}

void SceneGridView::relayout()
{
	const TileLayout planned = TileLayout::plan(size, layoutWidth(), fontMetrics());
	if (planned != delegate.tileLayout()) {
		delegate.setLayout(planned);
		setGridSize(planned.cell);
	}
	schedulePictures();
}

void SceneGridView::setTileSize(TileSize newSize)
{
	if (newSize == size)
		return;
	size = newSize;
	relayout();
	if (currentIndex().isValid())
		scrollTo(currentIndex());
}

void SceneGridView::resizeEvent(QResizeEvent *event)
{
	QListView::resizeEvent(event);
	relayout();
}

// A theme or font changed while the grid is shown sizes the tiles' text rows anew.
void SceneGridView::changeEvent(QEvent *event)
{
	QListView::changeEvent(event);
	if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
		relayout();
}

/* ---- Screen readers ------------------------------------------------------------ */

// Qt tells a screen reader of changed rows only as a change of the table, which
// it does not read out: the tile with the keyboard is named anew, so that a
// change of its name or state (to program, to preview) is heard.
void SceneGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
	QListView::dataChanged(topLeft, bottomRight, roles);
	const QModelIndex current = currentIndex();
	if (!QAccessible::isActive() || !hasFocus() || !current.isValid() || current.row() < topLeft.row() ||
	    current.row() > bottomRight.row())
		return;
	// A list's accessible children are its rows.
	QAccessibleEvent event(this, QAccessible::NameChanged);
	event.setChild(current.row());
	QAccessible::updateAccessibility(&event);
}

/* ---- Pictures: only the tiles in view of a window on screen ------------------- */

void SceneGridView::setDrawingAllowed(bool on)
{
	if (allowed == on)
		return;
	allowed = on;
	updatePictures();
}

// Coalesced: a refresh changes the model and the layout in one turn.
void SceneGridView::schedulePictures()
{
	if (picturesPending)
		return;
	picturesPending = true;
	QTimer::singleShot(0, this, [this] { updatePictures(); });
}

void SceneGridView::updatePictures()
{
	picturesPending = false;
	if (!allowed || !exposed || !isVisible()) {
		pictures.clear();
		return;
	}
	const TileLayout &layout = delegate.tileLayout();
	const int count = filter.rowCount();
	const int cellHeight = std::max(1, layout.cell.height());
	const int top = verticalOffset();
	const int firstRow = std::max(0, top / cellHeight);
	const int lastRow = (top + viewport()->height()) / cellHeight;
	const QRect view = viewport()->rect();
	const qreal ratio = devicePixelRatioF();

	std::vector<TilePictures::Wanted> wanted;
	const int end = std::min(count, (lastRow + 1) * std::max(1, layout.columns));
	for (int row = firstRow * std::max(1, layout.columns); row < end; row++) {
		const QModelIndex index = filter.index(row, 0);
		const QRect cell = visualRect(index);
		if (!view.intersects(layout.tile(cell)))
			continue;
		const QSize pixels = layout.picture(cell).size() * ratio;
		wanted.push_back({uuidAt(index), pixels});
	}
	pictures.show(wanted);
}

void SceneGridView::repaintScene(const QString &uuid)
{
	const QModelIndex index = shownIndex(uuid);
	if (index.isValid())
		viewport()->update(delegate.tileLayout().picture(visualRect(index)));
}

void SceneGridView::scrollContentsBy(int dx, int dy)
{
	QListView::scrollContentsBy(dx, dy);
	schedulePictures();
}

void SceneGridView::showEvent(QShowEvent *event)
{
	exposed = true;
	QListView::showEvent(event);
	relayout();
}

void SceneGridView::hideEvent(QHideEvent *event)
{
	exposed = false;
	QListView::hideEvent(event);
	if (dragging.pressed())
		dragging.reset();
	pictures.clear();
}

/* ---- Keys: one stop in the focus chain, on one tile at a time ------------------ */

QModelIndex SceneGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
	static const std::pair<CursorAction, int> keys[] = {
		{MoveLeft, Qt::Key_Left},     {MoveRight, Qt::Key_Right},   {MoveUp, Qt::Key_Up},
		{MoveDown, Qt::Key_Down},     {MovePageUp, Qt::Key_PageUp}, {MovePageDown, Qt::Key_PageDown},
		{MoveHome, Qt::Key_Home},     {MoveEnd, Qt::Key_End},       {MoveNext, Qt::Key_Right},
		{MovePrevious, Qt::Key_Left},
	};
	int key = 0;
	for (const auto &[candidate, mapped] : keys)
		if (candidate == action)
			key = mapped;
	// Left and right go in grid order, which is mirrored right to left.
	if (isRightToLeft() && (key == Qt::Key_Left || key == Qt::Key_Right))
		key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
	const TileLayout &layout = delegate.tileLayout();
	const int pageRows = viewport()->height() / std::max(1, layout.cell.height());
	const int index = currentIndex().isValid() ? currentIndex().row() : 0;
	const int target = tileAfterKey(key, index, filter.rowCount(), std::max(1, layout.columns), pageRows);
	return target < 0 ? currentIndex() : filter.index(target, 0);
}

void SceneGridView::keyPressEvent(QKeyEvent *event)
{
	if (dragging.active() && event->key() == Qt::Key_Escape) {
		cancelDrag();
		event->accept();
		return;
	}
	if (onKey && onKey(event)) {
		event->accept();
		return;
	}
	// The menu key, or Shift+F10 as elsewhere on the desktop: the keyboard's tile's own menu.
	if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
		openMenuOnKeyboardTile();
		event->accept();
		return;
	}
	if (!withShortcutModifier(event)) {
		switch (event->key()) {
		case Qt::Key_Return:
		case Qt::Key_Enter:
		case Qt::Key_Space:
			if (currentIndex().isValid() && onActivate)
				onActivate(uuidAt(currentIndex()));
			event->accept();
			return;
		case Qt::Key_Left:
		case Qt::Key_Right:
		case Qt::Key_Up:
		case Qt::Key_Down:
		case Qt::Key_Home:
		case Qt::Key_End:
		case Qt::Key_PageUp:
		case Qt::Key_PageDown:
			showFocusFrame(true);
			QListView::keyPressEvent(event);
			if (currentIndex().isValid())
				scrollTo(currentIndex());
			return;
		default:
			break;
		}
	}
	// No search by typing, no selection: the rest is the host's (its shortcuts).
	event->ignore();
}

void SceneGridView::openMenuOnKeyboardTile()
{
	const QModelIndex current = currentIndex();
	if (!current.isValid() || !onMenu)
		return;
	scrollTo(current);
	onMenu(uuidAt(current), viewport()->mapToGlobal(tileRect(current).center()));
}

// A tile's own menu; anywhere else the panel's menu, which the panel shows
// for the event that goes on to it.
void SceneGridView::contextMenuEvent(QContextMenuEvent *event)
{
	if (event->reason() == QContextMenuEvent::Keyboard) {
		if (!currentIndex().isValid() || !onMenu) {
			event->ignore();
			return;
		}
		openMenuOnKeyboardTile();
		event->accept();
		return;
	}
	QModelIndex index;
	if (!onMenu || !hitsTile(viewport()->mapFromGlobal(event->globalPos()), index)) {
		event->ignore();
		return;
	}
	if (dragging.pressed())
		dragging.reset();
	onMenu(uuidAt(index), event->globalPos());
	event->accept();
}

void SceneGridView::renameScene(const QString &uuid)
{
	const QModelIndex index = shownIndex(uuid);
	if (!index.isValid())
		return;
	scrollTo(index);
	setCurrentIndex(index);
	model.setRenaming(uuid);
	edit(index);
	model.setRenaming(QString());
}

void SceneGridView::frameScene(const QString &uuid)
{
	const QModelIndex index = shownIndex(uuid);
	if (!index.isValid())
		return;
	selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
	showFocusFrame(true);
}

void SceneGridView::showFocusFrame(bool shown)
{
	delegate.setFocusFrameShown(shown);
	if (currentIndex().isValid())
		viewport()->update(visualRect(currentIndex()));
}

// The keyboard's frame shows when the keyboard came into the grid, not when a
// click brought it; a window that is active again keeps what it showed.
void SceneGridView::focusInEvent(QFocusEvent *event)
{
	if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
		showFocusFrame(event->reason() != Qt::MouseFocusReason);
	QListView::focusInEvent(event);
}

QItemSelectionModel::SelectionFlags SceneGridView::selectionCommand(const QModelIndex &, const QEvent *) const
{
	return QItemSelectionModel::NoUpdate;
}

// Only a screen reader's toggle of a tile selects it: the tile acts as pressed,
// and is no longer selected.
void SceneGridView::pressSelected()
{
	const QModelIndexList selected = selectionModel()->selectedIndexes();
	if (selected.isEmpty())
		return;
	const QString uuid = uuidAt(selected.front());
	selectionModel()->clearSelection();
	if (onActivate)
		onActivate(uuid);
}

/* ---- Mouse: click, double-click, drag to reorder ------------------------------ */

// A press between two tiles, in the gap, is on no tile.
bool SceneGridView::hitsTile(const QPoint &pos, QModelIndex &index) const
{
	index = indexAt(pos);
	if (index.isValid() && !tileRect(index).contains(pos))
		index = QModelIndex();
	return index.isValid();
}

void SceneGridView::mousePressEvent(QMouseEvent *event)
{
	// Another button pressed during a drag cancels it, as Escape does; the
	// left button's release then ends it without a click.
	if (dragging.active()) {
		cancelDrag();
		event->accept();
		return;
	}
	if (cancelledDrag && (event->buttons() & Qt::LeftButton)) {
		event->accept();
		return;
	}
	dragging.reset();
	cancelledDrag = false;
	showFocusFrame(false);
	QModelIndex index;
	const QPoint pos = event->position().toPoint();
	if (!hitsTile(pos, index)) {
		// The view still takes the keyboard, but no tile becomes current.
		setFocus(Qt::MouseFocusReason);
		event->accept();
		return;
	}
	QListView::mousePressEvent(event);
	if (event->button() == Qt::LeftButton && canDrag && canDrag())
		dragging.press(pos, index.row(), uuidAt(index));
}

TileDrag::Drop SceneGridView::dropAt(const QPoint &pos) const
{
	TileDrag::Drop drop;
	const int count = filter.rowCount();
	const TileLayout &layout = delegate.tileLayout();
	if (count == 0 || layout.columns <= 0)
		return drop;
	const int cellHeight = std::max(1, layout.cell.height());
	const int lastRow = (count - 1) / layout.columns;
	const int gridRow = std::clamp((pos.y() + verticalOffset()) / cellHeight, 0, lastRow);
	// The cell of that row nearest the pointer, and which of its sides.
	int best = gridRow * layout.columns;
	int bestDistance = INT_MAX;
	const int rowEnd = std::min(count, (gridRow + 1) * layout.columns);
	for (int row = best; row < rowEnd; row++) {
		const QRect cell = visualRect(filter.index(row, 0));
		const int distance = std::abs(cell.center().x() - pos.x());
		if (distance < bestDistance) {
			bestDistance = distance;
			best = row;
		}
	}
	const QRect cell = visualRect(filter.index(best, 0));
	const QRect tile = layout.tile(cell);
	// In one column the scene goes above or below the tile under the pointer,
	// and the marker lies across the gap; otherwise to its left or right.
	if (layout.columns == 1) {
		const bool before = pos.y() < cell.center().y();
		drop.slot = before ? best : best + 1;
		const int y = before ? cell.top() : cell.bottom() + 1;
		drop.marker = QRect(tile.left(), y - 2, tile.width(), 4);
		return drop;
	}
	const bool before = isRightToLeft() ? pos.x() > cell.center().x() : pos.x() < cell.center().x();
	drop.slot = before ? best : best + 1;
	const bool leftEdge = before != isRightToLeft();
	const int x = leftEdge ? cell.left() : cell.right() + 1;
	drop.marker = QRect(x - 2, tile.top(), 4, tile.height());
	return drop;
}

void SceneGridView::mouseMoveEvent(QMouseEvent *event)
{
	const QPoint pos = event->position().toPoint();
	if (dragging.pressed() && !dragging.active() && (event->buttons() & Qt::LeftButton) && dragging.startsAt(pos)) {
		if (canDrag && canDrag())
			dragging.start();
		else
			dragging.reset();
	}
	if (!dragging.active()) {
		QListView::mouseMoveEvent(event);
		return;
	}
	const QRect before = dragging.drop().marker;
	dragging.track(pos, dropAt(pos), viewport()->height());
	// Only the marker's old and new places are painted again.
	if (dragging.drop().marker != before) {
		viewport()->update(before);
		viewport()->update(dragging.drop().marker);
	}
	event->accept();
}

void SceneGridView::cancelDrag()
{
	if (!dragging.active())
		return;
	viewport()->update(dragging.drop().marker);
	dragging.reset();
	cancelledDrag = true;
}

// A place between the tiles shown as a place in the host's order: before the
// scene of the tile after it, or after the scene of the last tile. Scenes
// hidden in the panel between two tiles stay after the dropped one.
int SceneGridView::sceneSlot(int slot) const
{
	const int count = filter.rowCount();
	if (slot < 0 || count == 0)
		return -1;
	if (slot < count)
		return filter.mapToSource(filter.index(slot, 0)).row();
	return filter.mapToSource(filter.index(count - 1, 0)).row() + 1;
}

void SceneGridView::finishDrag()
{
	// The scene's row now: the host may have changed its scenes during the drag.
	const QString uuid = dragging.scene();
	const bool shownNow = shownIndex(uuid).isValid();
	const int to = shownNow ? TileDrag::placeFor(model.rowOf(uuid), sceneSlot(dragging.drop().slot)) : -1;
	viewport()->update(dragging.drop().marker);
	dragging.reset();
	if (to >= 0 && onMove && canDrag && canDrag())
		onMove(uuid, to);
}

void SceneGridView::mouseReleaseEvent(QMouseEvent *event)
{
	if (dragging.active() && event->button() == Qt::LeftButton) {
		finishDrag();
		event->accept();
		return;
	}
	// A cancelled drag ends with the left button's release: no click.
	if (cancelledDrag) {
		if (event->button() == Qt::LeftButton) {
			dragging.reset();
			cancelledDrag = false;
		}
		event->accept();
		return;
	}
	dragging.reset();
	QModelIndex index;
	if (!hitsTile(event->position().toPoint(), index)) {
		event->accept();
		return;
	}
	QListView::mouseReleaseEvent(event);
}

// A double-click on a tile, instead of the click its second press would make.
void SceneGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
	QModelIndex index;
	if (event->button() != Qt::LeftButton || !hitsTile(event->position().toPoint(), index)) {
		event->accept();
		return;
	}
	QListView::mouseDoubleClickEvent(event);
}

// Wheel away from the user for larger tiles, towards for smaller, as zooming
// does elsewhere; a smooth wheel or touchpad adds up to whole steps.
void SceneGridView::wheelEvent(QWheelEvent *event)
{
	if (!(event->modifiers() & Qt::ControlModifier)) {
		QListView::wheelEvent(event);
		return;
	}
	wheelDelta += event->angleDelta().y();
	const int steps = wheelDelta / wheelStep;
	wheelDelta -= steps * wheelStep;
	if (steps != 0 && onZoom)
		onZoom(steps);
	event->accept();
}

void SceneGridView::paintEvent(QPaintEvent *event)
{
	delegate.setRepaintedRegion(event->region());
	QListView::paintEvent(event);
	delegate.setRepaintedRegion(QRegion());
	if (!dragging.active() || !dragging.drop().marker.isValid())
		return;
	QPainter painter(viewport());
	painter.fillRect(dragging.drop().marker, palette().color(QPalette::Highlight));
}
