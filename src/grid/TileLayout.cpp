#include "TileLayout.hpp"

#include <algorithm>

TileLayout TileLayout::plan(TileSize size, int width, const QFontMetrics &metrics)
{
	TileLayout layout;
	layout.columns = gridColumns(size, width);
	// Qt's list view starts a new row where a cell would reach the width itself.
	const int cellWidth = std::max(minWidth + 2 * gap, (width - 1) / layout.columns);
	const int pictureWidth = cellWidth - 2 * gap - sideRoom;
	layout.pictureHeight = std::max(minPictureHeight, pictureWidth * 9 / 16);
	layout.stateHeight = metrics.height() + 2;
	// Room for a name as a flat button gives it: the text and its padding.
	layout.nameHeight = metrics.height() + 10;
	const int tileHeight =
		2 * (border + margin) + layout.pictureHeight + layout.stateHeight + layout.nameHeight + 2 * rowGap;
	layout.cell = QSize(cellWidth, tileHeight + 2 * gap);
	return layout;
}

QRect TileLayout::tile(const QRect &cellRect) const
{
	return cellRect.adjusted(gap, gap, -gap, -gap);
}

QRect TileLayout::picture(const QRect &cellRect) const
{
	const QRect inner = tile(cellRect).adjusted(border + margin, border + margin, -(border + margin), 0);
	return QRect(inner.left(), inner.top(), inner.width(), pictureHeight);
}

QRect TileLayout::stateLine(const QRect &cellRect) const
{
	const QRect above = picture(cellRect);
	return QRect(above.left(), above.bottom() + 1 + rowGap, above.width(), stateHeight);
}

QRect TileLayout::name(const QRect &cellRect) const
{
	const QRect above = stateLine(cellRect);
	return QRect(above.left(), above.bottom() + 1 + rowGap, above.width(), nameHeight);
}
