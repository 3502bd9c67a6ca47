#include "support/GridTiles.hpp"

#include <TileGeometry.hpp>
#include <WidgetNames.hpp>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QFontMetrics>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace support {

namespace {

GridTile tileAt(const QListView *grid, int row)
{
	const QModelIndex index = grid->model()->index(row, 0);
	GridTile tile;
	tile.row = row;
	tile.name = index.data(Qt::DisplayRole).toString();
	tile.cell = grid->visualRect(index);
	using namespace TileGeometry;
	tile.tile = tile.cell.adjusted(gap, gap, -gap, -gap);
	const int width = tile.cell.width() - 2 * pictureInset;
	tile.picture = QRect(tile.cell.left() + pictureInset, tile.cell.top() + pictureInset, width,
			     std::max(minPictureHeight, width * 9 / 16));
	return tile;
}

} // namespace

QListView *gridView(const QWidget *panel)
{
	return panel ? panel->findChild<QListView *>(QLatin1String(WidgetName::grid)) : nullptr;
}

std::vector<GridTile> gridTiles(const QListView *grid)
{
	std::vector<GridTile> tiles;
	if (!grid || !grid->model())
		return tiles;
	const int count = grid->model()->rowCount();
	tiles.reserve(static_cast<size_t>(count));
	for (int row = 0; row < count; row++)
		tiles.push_back(tileAt(grid, row));
	return tiles;
}

GridTile gridTile(const QListView *grid, const QString &name)
{
	for (const GridTile &tile : gridTiles(grid))
		if (tile.name == name)
			return tile;
	return GridTile();
}

std::vector<GridTile> tilesInView(const QListView *grid)
{
	std::vector<GridTile> inView;
	if (!grid)
		return inView;
	const QRect view = grid->viewport()->rect();
	for (const GridTile &tile : gridTiles(grid))
		if (view.intersects(tile.tile))
			inView.push_back(tile);
	return inView;
}

GridTile keyboardTile(const QListView *grid)
{
	if (!grid || !grid->hasFocus() || !grid->currentIndex().isValid())
		return GridTile();
	return tileAt(grid, grid->currentIndex().row());
}

// Qt's view keeps its accessible cells by place, and lets them go when its
// rows change only while accessibility is active (a screen reader listens);
// with none listening, a cell kept from before a reset or a filter would
// answer for another row, or for none. The view's cells are let go first, as
// a model reset does when a screen reader listens.
QString spokenName(const QListView *grid, const GridTile &tile)
{
	QAccessibleInterface *view =
		grid ? QAccessible::queryAccessibleInterface(const_cast<QListView *>(grid)) : nullptr;
	QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
	if (!table || !tile.valid())
		return QString();
	QAccessibleTableModelChangeEvent reset(const_cast<QListView *>(grid),
					       QAccessibleTableModelChangeEvent::ModelReset);
	table->modelChange(&reset);
	QAccessibleInterface *cell = table->cellAt(tile.row, 0);
	return cell ? cell->text(QAccessible::Name) : QString();
}

QRgb pictureColour(QListView *grid, const GridTile &tile)
{
	const QImage shot = grid->viewport()->grab(tile.picture).toImage();
	return shot.isNull() ? 0 : shot.pixel(shot.width() / 2, shot.height() / 2);
}

QRgb frameColour(QListView *grid, const GridTile &tile)
{
	using namespace TileGeometry;
	const QImage shot = grid->viewport()->grab(tile.tile).toImage();
	return shot.isNull() ? 0 : shot.pixel(border / 2, shot.height() / 2);
}

QImage onScreen(QListView *grid, const QRect &rect)
{
	QWidget *window = grid ? grid->window() : nullptr;
	QWindow *handle = window ? window->windowHandle() : nullptr;
	if (!handle || !handle->isExposed() || !grid->viewport()->rect().contains(rect))
		return QImage();
	const QPoint at = grid->viewport()->mapTo(window, rect.topLeft());
	return handle->screen()->grabWindow(window->winId(), at.x(), at.y(), rect.width(), rect.height()).toImage();
}

QRgb frameColourOnScreen(QListView *grid, const GridTile &tile)
{
	using namespace TileGeometry;
	const QImage shot = onScreen(grid, tile.tile);
	return shot.isNull() ? 0 : shot.pixel(border / 2, shot.height() / 2);
}

// The text is drawn anew as the grid draws it, on the background of the tile
// (the gap between the picture and the state line), in a line as wide as the
// picture, which cuts a text too wide for it; the rows that hold its ink must
// be found, pixel for pixel, in the rows of the tile under its picture. Where
// a cut text ends, the line's first and last column, Qt's cut inks the two
// differently: those columns are left out.
bool paintsStateLine(QListView *grid, const GridTile &tile, const QString &text, QRgb colour)
{
	if (!grid || !tile.valid() || text.isEmpty())
		return false;
	QWidget *viewport = grid->viewport();
	const QRect below(tile.tile.left(), tile.picture.bottom() + 1, tile.tile.width(),
			  tile.tile.bottom() - tile.picture.bottom());
	const int room = tile.picture.left() - tile.tile.left();
	const int width = tile.picture.width();
	if (below.isEmpty() || room <= 0 || width <= 2 || !viewport->rect().contains(tile.tile))
		return false;
	const QImage shot = viewport->grab(below).toImage();
	if (shot.isNull() || shot.width() != below.width())
		return false;

	QFont bold = grid->font();
	bold.setBold(true);
	QImage drawn(below.width(), QFontMetrics(bold, viewport).height() + 8, shot.format());
	drawn.setDotsPerMeterX(shot.dotsPerMeterX());
	drawn.setDotsPerMeterY(shot.dotsPerMeterY());
	const QRgb background = shot.pixel(room, 0);
	drawn.fill(QColor::fromRgba(background));
	{
		QPainter painter(&drawn);
		painter.setFont(bold);
		painter.setPen(QColor::fromRgba(colour));
		painter.drawText(QRect(room, 0, width, drawn.height()), Qt::AlignCenter, text);
	}
	int first = -1, last = -1;
	for (int y = 0; y < drawn.height(); ++y) {
		for (int x = room; x < room + width; ++x) {
			if (drawn.pixel(x, y) != background) {
				first = first < 0 ? y : first;
				last = y;
				break;
			}
		}
	}
	if (first < 0)
		return false;
	const int rows = last - first + 1;
	const size_t pixel = static_cast<size_t>(shot.depth() / 8);
	const size_t from = pixel * static_cast<size_t>(room + 1), bytes = pixel * static_cast<size_t>(width - 2);
	for (int at = 0; at + rows <= shot.height(); ++at) {
		bool same = true;
		for (int row = 0; row < rows && same; ++row)
			same = std::memcmp(shot.constScanLine(at + row) + from, drawn.constScanLine(first + row) + from,
					   bytes) == 0;
		if (same)
			return true;
	}
	return false;
}

QPoint namePoint(const GridTile &tile)
{
	using namespace TileGeometry;
	return QPoint(tile.tile.center().x(), tile.tile.bottom() - border - margin - 4);
}

} // namespace support
