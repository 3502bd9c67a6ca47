/*
 * Keeps the state of one drag and turns the pointer's height in the view into timed scroll steps.
 * track() sets the step, and the timer hands it to onScroll until the drag ends or the pointer
 * leaves the edge.
 */
#include "TileDrag.hpp"

#include <QApplication>

TileDrag::TileDrag()
{
	scroller.setInterval(30);
	QObject::connect(&scroller, &QTimer::timeout, [this] { scrollStep(); });
}

void TileDrag::press(const QPoint &pos, int pressedRow, const QString &scene)
{
	reset();
	pressPos = lastPos = pos;
	row = pressedRow;
	uuid = scene;
}

bool TileDrag::startsAt(const QPoint &pos) const
{
	return pressed() && (pos - pressPos).manhattanLength() >= QApplication::startDragDistance();
}

void TileDrag::track(const QPoint &pos, const Drop &drop, int height)
{
	lastPos = pos;
	current = drop;
	// Faster the nearer the pointer is to the edge, or past it.
	if (pos.y() < edge)
		scrollBy = -(edge - pos.y()) / 2 - 2;
	else if (pos.y() > height - edge)
		scrollBy = (pos.y() - (height - edge)) / 2 + 2;
	else
		scrollBy = 0;
	// Starting a running timer again would restart its interval, so a steadily moving pointer
	// could keep putting the step off.
	if (scrollBy != 0 && !scroller.isActive())
		scroller.start();
	else if (scrollBy == 0)
		scroller.stop();
}

void TileDrag::scrollStep()
{
	if (!dragging || scrollBy == 0 || !onScroll) {
		scroller.stop();
		return;
	}
	onScroll(scrollBy);
}

void TileDrag::reset()
{
	scroller.stop();
	row = -1;
	uuid.clear();
	dragging = false;
	current = Drop();
	scrollBy = 0;
}

int TileDrag::placeFor(int now, int slot)
{
	if (now < 0 || slot < 0)
		return -1;
	// Taking the scene out moves later slots down by one: from row 2, slot 5 gives place 4, while
	// slots 2 and 3 both give 2, no move.
	const int to = slot > now ? slot - 1 : slot;
	return to == now ? -1 : to;
}
