/*
 * Draws rectangles, clears and QPainter art into a QImage on the CPU, and records what each draw
 * callback did. Construction makes a renderer current on its thread, and destruction puts the
 * earlier one back, so nested renderers must be destroyed in reverse order. Drawing passes through
 * two mappings: the projection box is stretched over the viewport, and the result is clipped to
 * the viewport and the image. Around a callback, beginCallback notes the state, the setters and
 * note calls fill one running record, and endCallback judges whether the state was restored;
 * drawnRecords is to be read after that.
 */
#include "SoftwareRenderer.hpp"

#include <algorithm>
#include <cmath>

namespace standin::detail {

namespace {

thread_local SoftwareRenderer *currentRenderer = nullptr;

// First pixel whose centre lies at or after the edge: pixels are covered by the
// top-left rule, so adjacent rectangles neither overlap nor leave gaps.
int firstPixelAt(double edge)
{
	// An edge at 1.5 gives ceil(1.0) = 1: a rectangle ending there covers pixel 0 last, and one
	// starting there begins with pixel 1.
	return static_cast<int>(std::ceil(edge - 0.5));
}

// Colours are 0xAARRGGBB with channels not premultiplied. For 0x80ff0000 over 0xff000000, a is
// 128, red becomes 255 * 128 / 255 = 128 and alpha 128 + 127 = 255, which gives 0xff800000.
uint32_t blend(uint32_t dst, uint32_t src)
{
	const uint32_t a = src >> 24;
	if (a == 0xff)
		return src;
	auto channel = [&](int shift) {
		const uint32_t s = (src >> shift) & 0xff;
		const uint32_t d = (dst >> shift) & 0xff;
		return ((s * a + d * (0xff - a)) / 0xff) << shift;
	};
	const uint32_t outAlpha = a + ((dst >> 24) * (0xff - a)) / 0xff;
	return (outAlpha << 24) | channel(16) | channel(8) | channel(0);
}

} // namespace

SoftwareRenderer::SoftwareRenderer(QImage &target, uint32_t cx, uint32_t cy)
	: target(target), previous(currentRenderer), view{0, 0, static_cast<int>(cx), static_cast<int>(cy)},
	  ortho{0.0f, static_cast<float>(cx), 0.0f, static_cast<float>(cy), -100.0f, 100.0f}
{
	currentRenderer = this;
}

SoftwareRenderer::~SoftwareRenderer()
{
	currentRenderer = previous;
}

SoftwareRenderer *SoftwareRenderer::current()
{
	return currentRenderer;
}

void SoftwareRenderer::beginCallback()
{
	record = DrawRecord();
	drawn.clear();
	viewDepthAtStart = viewStack.size();
	orthoDepthAtStart = orthoStack.size();
	linearAtStart = linear;

	poppedBelowStart = false;
}

DrawRecord SoftwareRenderer::endCallback()
{
	// Equal depths are not enough: a callback that pops the caller's entry and pushes another ends
	// at the same depth, and only poppedBelowStart shows it.
	record.balanced = !poppedBelowStart && viewStack.size() == viewDepthAtStart &&
			  orthoStack.size() == orthoDepthAtStart && linear == linearAtStart;
	return record;
}

void SoftwareRenderer::pushViewport()
{
	viewStack.push_back(view);
}

void SoftwareRenderer::popViewport()
{
	// At this depth the top entry was pushed before the callback began, so taking it is noted as
	// unbalanced. With an empty stack the viewport stays as it is.
	if (viewStack.size() <= viewDepthAtStart)
		poppedBelowStart = true;
	if (viewStack.empty())
		return;
	view = viewStack.back();
	viewStack.pop_back();
}

void SoftwareRenderer::setViewport(int x, int y, int width, int height)
{
	view = gs_rect{x, y, width, height};
	// The record keeps the last viewport set, and a later pop does not change it.
	record.viewportX = x;
	record.viewportY = y;
	record.viewportWidth = width;
	record.viewportHeight = height;
}

void SoftwareRenderer::pushProjection()
{
	orthoStack.push_back(ortho);
}

void SoftwareRenderer::popProjection()
{
	if (orthoStack.size() <= orthoDepthAtStart)
		poppedBelowStart = true;
	if (orthoStack.empty())
		return;
	ortho = orthoStack.back();
	orthoStack.pop_back();
}

void SoftwareRenderer::setOrtho(float left, float right, float top, float bottom, float znear, float zfar)
{
	ortho = Ortho{left, right, top, bottom, znear, zfar};
	record.orthoLeft = left;
	record.orthoRight = right;
	record.orthoTop = top;
	record.orthoBottom = bottom;
	record.orthoNear = znear;
	record.orthoFar = zfar;
}

bool SoftwareRenderer::setLinearSrgb(bool value)
{
	// The old value goes back to the caller, who needs it to restore the switch before the
	// callback ends.
	const bool old = linear;
	linear = value;
	return old;
}

void SoftwareRenderer::noteDrawn()
{
	record.linearSrgbDuring = linear;
}

void SoftwareRenderer::noteSourceDrawn(const char *name, long clientRefsOnSource, long clientRefsOnOthers)
{
	record.sourceName = name ? name : "";
	record.clientRefsOnSource = clientRefsOnSource;
	record.clientRefsOnOthers = clientRefsOnOthers;
	noteDrawn();
	drawn.push_back(record);
	// The running record may still carry the flag of a main texture drawn earlier in the callback;
	// this entry is for the source alone.
	drawn.back().drewMainTexture = false;
}

void SoftwareRenderer::noteMainTexture()
{
	record.drewMainTexture = true;
	noteDrawn();
	drawn.push_back(record);
	// Likewise, the entry for the main texture drops the source details left from an earlier draw.
	drawn.back().sourceName.clear();
	drawn.back().clientRefsOnSource = 0;
	drawn.back().clientRefsOnOthers = 0;
}

std::vector<DrawRecord> SoftwareRenderer::drawnRecords() const
{
	std::vector<DrawRecord> records = drawn;
	// Balance is known only at the end of the callback, so the copies taken while drawing get it
	// here.
	for (DrawRecord &each : records)
		each.balanced = record.balanced;
	return records;
}

void SoftwareRenderer::fillRect(float width, float height, uint32_t argb)
{
	const double spanX = static_cast<double>(ortho.right) - ortho.left;
	const double spanY = static_cast<double>(ortho.bottom) - ortho.top;
	// A zero span would divide by zero in the mapping. A negative span is allowed and mirrors the
	// picture.
	if (spanX == 0.0 || spanY == 0.0 || width <= 0.0f || height <= 0.0f)
		return;

	// Projection space to display pixels: the ortho box spans the viewport.
	auto mapX = [&](double x) { return view.x + (x - ortho.left) / spanX * view.cx; };
	auto mapY = [&](double y) { return view.y + (y - ortho.top) / spanY * view.cy; };
	// With ortho 0 to 1920 and a viewport at x 10 that is 960 wide, a width of 480 maps to 10 +
	// 480 / 1920 * 960 = 250, so pixels 10 to 249 are filled.
	const double ax = mapX(0.0), bx = mapX(width);
	const double ay = mapY(0.0), by = mapY(height);

	// Under a mirrored projection the mapped edges come out swapped, so they are sorted first.
	int x0 = firstPixelAt(std::min(ax, bx)), x1 = firstPixelAt(std::max(ax, bx));
	int y0 = firstPixelAt(std::min(ay, by)), y1 = firstPixelAt(std::max(ay, by));
	x0 = std::max(x0, view.x);
	y0 = std::max(y0, view.y);
	x1 = std::min(x1, view.x + view.cx);
	y1 = std::min(y1, view.y + view.cy);
	fillPixels(x0, y0, x1, y1, argb);
}

void SoftwareRenderer::clear(uint32_t argb)
{
	if (!target.isNull())
		target.fill(argb);
}

void SoftwareRenderer::paint(const std::function<void(QPainter &)> &paintWith)
{
	const double spanX = static_cast<double>(ortho.right) - ortho.left;
	const double spanY = static_cast<double>(ortho.bottom) - ortho.top;
	if (target.isNull() || spanX == 0.0 || spanY == 0.0 || view.cx <= 0 || view.cy <= 0)
		return;
	QPainter painter(&target);
	painter.setRenderHint(QPainter::Antialiasing);
	painter.setRenderHint(QPainter::TextAntialiasing);
	// The clip is set before the transform, while coordinates are still target pixels.
	painter.setClipRect(QRect(view.x, view.y, view.cx, view.cy));
	// Projection space to display pixels: the ortho box spans the viewport.
	QTransform toPixels;
	// QTransform applies the last call first: a point is moved by the ortho origin, then scaled,
	// then moved to the viewport.
	toPixels.translate(view.x, view.y);
	toPixels.scale(view.cx / spanX, view.cy / spanY);
	toPixels.translate(-ortho.left, -ortho.top);
	painter.setTransform(toPixels);
	paintWith(painter);
}

void SoftwareRenderer::fillPixels(int x0, int y0, int x1, int y1, uint32_t argb)
{
	if (target.isNull())
		return;
	// A viewport may reach beyond the image, so the range is cut to it before rows are touched.
	// The upper ends are exclusive, and an empty or reversed range draws nothing.
	x0 = std::max(x0, 0);
	y0 = std::max(y0, 0);
	x1 = std::min(x1, target.width());
	y1 = std::min(y1, target.height());
	for (int y = y0; y < y1; ++y) {
		auto *line = reinterpret_cast<uint32_t *>(target.scanLine(y));
		for (int x = x0; x < x1; ++x)
			line[x] = blend(line[x], argb);
	}
}

} // namespace standin::detail
