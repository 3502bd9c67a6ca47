#include "TileNavigation.hpp"

#include <Qt>

#include <algorithm>

namespace {

// `rows` rows down (or up, negative) in the same column; the last tile when
// the column ends above the target row.
int byRows(int index, int count, int columns, int rows)
{
	const int lastRow = (count - 1) / columns;
	const int row = std::clamp(index / columns + rows, 0, lastRow);
	return std::min(row * columns + index % columns, count - 1);
}

} // namespace

int tileAfterKey(int key, int index, int count, int columns, int pageRows)
{
	if (count <= 0 || columns <= 0)
		return -1;
	index = std::clamp(index, 0, count - 1);
	pageRows = std::max(1, pageRows);

	switch (key) {
	case Qt::Key_Left:
		return std::max(0, index - 1);
	case Qt::Key_Right:
		return std::min(count - 1, index + 1);
	case Qt::Key_Up:
		return byRows(index, count, columns, -1);
	case Qt::Key_Down:
		return byRows(index, count, columns, 1);
	case Qt::Key_PageUp:
		return byRows(index, count, columns, -pageRows);
	case Qt::Key_PageDown:
		return byRows(index, count, columns, pageRows);
	case Qt::Key_Home:
		return 0;
	case Qt::Key_End:
		return count - 1;
	default:
		return -1;
	}
}
