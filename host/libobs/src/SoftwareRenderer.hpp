#pragma once

// Render state of one display draw, on the thread that draws it: the target
// frame, the viewport and projection with their stacks, and the linear sRGB
// switch. The gs_* calls and the source render calls reach it through current().

#include <standin/ObsStandin.hpp>

#include <graphics/graphics.h>

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <functional>
#include <cstdint>
#include <vector>

namespace standin::detail {

class SoftwareRenderer {
public:
	// Starts drawing into target (cx x cy, may be null for an empty display) with
	// the state the host sets up for a display: viewport (0, 0, cx, cy), projection
	// ortho(0, cx, 0, cy, -100, 100), linear sRGB off. The renderer is current on
	// this thread until it is destroyed.
	SoftwareRenderer(QImage &target, uint32_t cx, uint32_t cy);
	~SoftwareRenderer();
	SoftwareRenderer(const SoftwareRenderer &) = delete;
	SoftwareRenderer &operator=(const SoftwareRenderer &) = delete;

	// The renderer drawing on the calling thread, or null outside a draw.
	static SoftwareRenderer *current();

	// Brackets one draw callback call; endCallback returns what it did.
	void beginCallback();
	DrawRecord endCallback();

	void pushViewport();
	void popViewport();
	void setViewport(int x, int y, int width, int height);
	gs_rect viewport() const { return view; }

	void pushProjection();
	void popProjection();
	void setOrtho(float left, float right, float top, float bottom, float znear, float zfar);

	bool setLinearSrgb(bool linear);
	bool linearSrgb() const { return linear; }

	// Fills the rectangle (0, 0, width, height) of the current projection's space
	// with an 0xAARRGGBB colour, mapped into the current viewport and clipped to it.
	void fillRect(float width, float height, uint32_t argb);
	// Fills the whole target, whatever the viewport, as gs_clear does.
	void clear(uint32_t argb);
	// Runs `paint` with a painter on the target whose coordinates are those of
	// the current projection, clipped to the current viewport.
	void paint(const std::function<void(QPainter &)> &paint);
	// What a draw callback drew, for its DrawRecord: a source, with the client
	// references held on it and on every other source as it was drawn.
	void noteSourceDrawn(const char *name, long clientRefsOnSource, long clientRefsOnOthers);
	void noteMainTexture();
	// One record for each source or program output drawn since the callback
	// began, as the record stood when it was drawn; each `balanced` as at the end.
	std::vector<DrawRecord> drawnRecords() const;

private:
	struct Ortho {
		float left, right, top, bottom, znear, zfar;
	};

	void noteDrawn();
	void fillPixels(int x0, int y0, int x1, int y1, uint32_t argb);

	QImage &target;
	SoftwareRenderer *previous;
	gs_rect view;
	Ortho ortho;
	bool linear = false;
	std::vector<gs_rect> viewStack;
	std::vector<Ortho> orthoStack;

	// Bookkeeping of the callback in progress.
	DrawRecord record;
	std::vector<DrawRecord> drawn;
	size_t viewDepthAtStart = 0;
	size_t orthoDepthAtStart = 0;
	bool linearAtStart = false;

	bool poppedBelowStart = false;
};

} // namespace standin::detail
