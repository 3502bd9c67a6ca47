#pragma once

#include "TileSize.hpp"

#include "common/TileGeometry.hpp"

#include <QFontMetrics>
#include <QRect>
#include <QSize>

// Where everything of the grid's tiles goes, for a width and a font: the
// columns, the cells and the rows inside a tile (TileGeometry).
struct TileLayout {
	static constexpr int gap = TileGeometry::gap;
	static constexpr int border = TileGeometry::border;
	static constexpr int margin = TileGeometry::margin;
	static constexpr int rowGap = TileGeometry::rowGap;
	static constexpr int minWidth = TileGeometry::minWidth;
	static constexpr int minPictureHeight = TileGeometry::minPictureHeight;
	static constexpr int sideRoom = 2 * (border + margin); // left and right of the picture

	int columns = 0;
	QSize cell;            // a tile and its gap
	int pictureHeight = 0; // 16:9 of the picture's width, at least minPictureHeight
	int stateHeight = 0;
	int nameHeight = 0;

	// For a grid `width` pixels wide (the viewport less the scroll bar's
	// room), its text in `font`'s metrics.
	static TileLayout plan(TileSize size, int width, const QFontMetrics &metrics);

	bool operator==(const TileLayout &other) const
	{
		return columns == other.columns && cell == other.cell && pictureHeight == other.pictureHeight &&
		       stateHeight == other.stateHeight && nameHeight == other.nameHeight;
	}
	bool operator!=(const TileLayout &other) const { return !(*this == other); }

	// The parts of the tile in `cellRect`.
	QRect tile(const QRect &cellRect) const;
	QRect picture(const QRect &cellRect) const;
	QRect stateLine(const QRect &cellRect) const;
	QRect name(const QRect &cellRect) const;
};
