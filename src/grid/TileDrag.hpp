#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>

// A tile dragged to another place in the grid: pressed, then moved past the
// platform's drag distance, until the release drops it or Escape cancels it.
// Keeps the scene, the place it would go (a slot between two tiles) and the
// drop marker, and scrolls the grid while the pointer is near its top or
// bottom edge.
class TileDrag {
public:
	TileDrag();

	// The slot and marker for a pointer at a point of the viewport.
	struct Drop {
		int slot = -1; // 0 before the first tile, count after the last
		QRect marker;  // in viewport coordinates
	};

	// Told to scroll by this many pixels, then to place the drop again.
	std::function<void(int pixels)> onScroll;

	void press(const QPoint &pos, int row, const QString &uuid);
	// True once the pointer has moved far enough from the press to drag.
	bool startsAt(const QPoint &pos) const;
	void start() { dragging = true; }
	// The pointer moved: the drop follows, and scrolling starts or stops for
	// a pointer this near the view's top or bottom edge (of `height`).
	void track(const QPoint &pos, const Drop &drop, int height);
	void reset();

	bool pressed() const { return row >= 0; }
	bool active() const { return dragging; }
	const QString &scene() const { return uuid; }
	int from() const { return row; }
	const Drop &drop() const { return current; }
	const QPoint &pointer() const { return lastPos; }
	// The scene's place in the order after a drop at `slot` (a place between
	// two scenes of that order), or -1 for no move, for the scene now at `row`:
	// the order may have changed since the press.
	static int placeFor(int row, int slot);

	static constexpr int edge = 24; // the band of the edge where the view scrolls

private:
	void scrollStep();

	QPoint pressPos;
	QPoint lastPos;
	int row = -1;
	QString uuid;
	bool dragging = false;
	Drop current;
	int scrollBy = 0;
	QTimer scroller;
};
