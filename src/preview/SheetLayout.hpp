#pragma once

#include <QRect>
#include <QSize>

#include <vector>

// Where one frame's pictures go on the offscreen renderer's sheet, the one
// texture they are all drawn into: in rows, left to right and top to bottom.
struct SheetLayout {
	QSize size;                // the sheet's, in pixels
	std::vector<QRect> places; // one for each picture asked for; empty for one that did not fit

	// The sheet keeps `current`, its size now, while the pictures fit in it
	// and fill at least a quarter of it: a frame that draws a few pictures
	// fewer does not make a new texture. A picture beyond `largest` pixels on
	// either side of the sheet has no place this frame.
	static SheetLayout arrange(const std::vector<QSize> &pictures, QSize current, int largest = 4096);
};
