#pragma once

#include <obs.h>

#include <QRect>
#include <QRgb>

#include <string>
#include <vector>

class QListView;

// What the grid's tiles show, frame by frame, as the offscreen renderer draws
// them: with the graphics thread paused (GraphicsPause), each frame is drawn
// on this thread and what it posted is delivered before the next.
class TilePictures {
public:
	// A tile that intersects the grid's view.
	struct InView {
		obs_source_t *scene = nullptr; // borrowed
		QListView *grid = nullptr;
		QRect picture; // the tile's picture, in the grid's viewport
	};
	// What a check saw.
	struct Seen {
		long frames = 0;      // frames drawn
		long pictures = 0;    // tiles' pictures read
		long slowestDraw = 0; // frames until the last tile in view was drawn
	};

	// From the next frame on, the scenes drawn off screen are exactly those of
	// `inView` (a scene's name stands for it: the run keeps the names apart),
	// each drawn within `frameBound` frames; once the last picture has reached
	// the grid, every tile paints its own scene, in its colour, all over the
	// letter-boxed picture, as far as the picture is in view. Failures are
	// reported to GoogleTest; a wrong colour that belongs to one of `scenes` is
	// named.
	static Seen check(const std::vector<InView> &inView, const std::vector<obs_source_t *> &scenes,
			  long frameBound);
};
