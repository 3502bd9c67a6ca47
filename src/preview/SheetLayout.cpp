#include "preview/SheetLayout.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Lays the pictures out in rows at most `width` wide; returns the height used.
int placeInRows(const std::vector<QSize> &pictures, int width, int largest, std::vector<QRect> &places)
{
	places.assign(pictures.size(), QRect());
	int x = 0, y = 0, rowHeight = 0;
	for (size_t i = 0; i < pictures.size(); ++i) {
		const QSize picture = pictures[i];
		if (picture.isEmpty() || picture.width() > width)
			continue;
		// At width 100, a 60x20 picture followed by a 50x30 one wraps: the second lands at (0, 20)
		// and the height returned is 50.
		if (x + picture.width() > width) {
			x = 0;
			y += rowHeight;
			rowHeight = 0;
		}
		if (y + picture.height() > largest)
			continue;
		places[i] = QRect(QPoint(x, y), picture);
		x += picture.width();
		rowHeight = std::max(rowHeight, picture.height());
	}
	return y + rowHeight;
}

bool allPlaced(const std::vector<QSize> &pictures, const std::vector<QRect> &places, int largest)
{
	for (size_t i = 0; i < pictures.size(); ++i) {
		const QSize picture = pictures[i];
		// A picture that would pass the bottom is left out of the height placeInRows returns, so
		// only its empty place shows that it is missing.
		if (!picture.isEmpty() && picture.width() <= largest && picture.height() <= largest &&
		    places[i].isEmpty())
			return false;
	}
	return true;
}

} // namespace

SheetLayout SheetLayout::arrange(const std::vector<QSize> &pictures, QSize current, int largest)
{
	SheetLayout layout;
	qint64 area = 0;
	int widest = 0;
	for (const QSize &picture : pictures) {
		if (picture.isEmpty() || picture.width() > largest || picture.height() > largest)
			continue;
		area += qint64(picture.width()) * picture.height();
		widest = std::max(widest, picture.width());
	}
	if (area == 0) {
		layout.places.assign(pictures.size(), QRect());
		layout.size = current;
		return layout;
	}

	const bool currentFits =
		current.width() >= widest && qint64(current.width()) * current.height() <= 4 * area &&
		placeInRows(pictures, current.width(), current.height(), layout.places) <= current.height() &&
		allPlaced(pictures, layout.places, largest);
	if (currentFits) {
		layout.size = current;
		return layout;
	}
	// Near square first: short rows waste little at their ends. Rows of such a
	// width can leave the last picture below the largest height, though a wider
	// sheet holds them all; so wider ones are tried, up to the largest, which
	// places the most, the first pictures first.
	const int square = std::clamp(static_cast<int>(std::ceil(std::sqrt(double(area)))), widest, largest);
	constexpr int widerSteps = 4;
	for (int step = 0; step <= widerSteps; ++step) {
		const int width = square + static_cast<int>((qint64(largest - square) * step) / widerSteps);
		const int height = placeInRows(pictures, width, largest, layout.places);
		layout.size = QSize(width, std::max(height, 1));
		if (allPlaced(pictures, layout.places, largest))
			break;
	}
	return layout;
}
