#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

#include <vector>

class QListView;
class QWidget;

namespace support {

// A tile of the panel's grid as a user meets it: the scene it shows, by name,
// and where it is. The grid is an item view; a tile is one of its rows.
struct GridTile {
	int row = -1; // among the tiles the grid shows, in order
	QString name;
	QRect cell;    // the tile's cell, in the view's viewport
	QRect tile;    // the tile itself, the gap around it left out
	QRect picture; // its picture

	bool valid() const { return row >= 0; }
	QPoint centre() const { return picture.center(); }
};

// The grid's view below `panel`, or null.
QListView *gridView(const QWidget *panel);
// Every tile the grid shows, in order (row by row, as the host orders its scenes).
std::vector<GridTile> gridTiles(const QListView *grid);
// The tile of the scene of this name, or an invalid one.
GridTile gridTile(const QListView *grid, const QString &name);
// The tiles that intersect the viewport.
std::vector<GridTile> tilesInView(const QListView *grid);
// The tile the keyboard is on while the grid has the keyboard, or an invalid one.
GridTile keyboardTile(const QListView *grid);
// What a screen reader hears for the tile: its accessible name.
QString spokenName(const QListView *grid, const GridTile &tile);
// The colour in the middle of the tile's picture, and of its frame's left edge, as Qt paints them.
QRgb pictureColour(QListView *grid, const GridTile &tile);
QRgb frameColour(QListView *grid, const GridTile &tile);
// What the window system shows of `rect` of the grid's viewport, wholly in
// view: what Qt last painted and flushed there, where a grab paints the view
// anew. Null while the grid's window is not exposed.
QImage onScreen(QListView *grid, const QRect &rect);
// The colour of the tile's frame's left edge, wholly in view, as the screen shows it.
QRgb frameColourOnScreen(QListView *grid, const GridTile &tile);
// Whether the tile, wholly in view, paints `text` as its state line, under its
// picture: in `colour`, in the bold of the grid's font, centred across the
// picture's width, and nothing else on that line.
bool paintsStateLine(QListView *grid, const GridTile &tile, const QString &text, QRgb colour);
// A point on the tile's name, its lowest row, where a user may click it.
QPoint namePoint(const GridTile &tile);

} // namespace support
