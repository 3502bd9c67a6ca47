/*
 * Keeps one display's state and draws its frames into memory. A frame starts from a copy of the
 * size and colour, runs the draw callbacks on a freshly cleared image, and is then published for
 * inspection. infoMutex guards the state and is held only for short copies, while drawMutex guards
 * the callback list and stays held as the callbacks run. Where both are needed, drawMutex is taken
 * first.
 */
#include "Display.hpp"

#include "SoftwareRenderer.hpp"

#include <algorithm>

namespace standin::detail {

namespace {

// Display background colours are laid out as the host reads them: red in the
// lowest byte (0xAABBGGRR).
QRgb backgroundPixel(uint32_t rgba)
{
	// 0xFF0000FF gives red 255, green 0, blue 0 and alpha 255: opaque red.
	return qRgba(rgba & 0xff, (rgba >> 8) & 0xff, (rgba >> 16) & 0xff, rgba >> 24);
}

} // namespace

Display::Display(const gs_init_data &data, uint32_t background)
	: windowId(data.window.id), platformDisplay(data.window.display), width(data.cx), height(data.cy),
	  background(background)
{
}

void Display::resize(uint32_t cx, uint32_t cy)
{
	std::lock_guard lock(infoMutex);
	width = cx;
	height = cy;
}

void Display::size(uint32_t *cx, uint32_t *cy) const
{
	std::lock_guard lock(infoMutex);
	if (cx)
		*cx = width;
	if (cy)
		*cy = height;
}

void Display::setEnabled(bool enabled)
{
	std::lock_guard lock(infoMutex);
	isEnabled = enabled;
}

bool Display::enabled() const
{
	std::lock_guard lock(infoMutex);
	return isEnabled;
}

void Display::setBackground(uint32_t color)
{
	std::lock_guard lock(infoMutex);
	background = color;
}

void Display::addDrawCallback(DrawCallback draw, void *param)
{
	std::lock_guard lock(drawMutex);
	callbacks.push_back(Callback{draw, param});
	// An atomic copy of the list's size, so that readers need not wait for drawMutex during a
	// draw.
	callbackCount = static_cast<int>(callbacks.size());
}

void Display::removeDrawCallback(DrawCallback draw, void *param)
{
	std::lock_guard lock(drawMutex);
	auto it = std::find(callbacks.begin(), callbacks.end(), Callback{draw, param});
	if (it != callbacks.end())
		callbacks.erase(it);
	callbackCount = static_cast<int>(callbacks.size());
}

bool Display::registered(const Callback &callback) const
{
	return std::find(callbacks.begin(), callbacks.end(), callback) != callbacks.end();
}

void Display::render()
{
	uint32_t cx, cy;
	QRgb clear;
	{
		std::lock_guard lock(infoMutex);
		if (!isEnabled)
			return;
		cx = width;
		cy = height;
		clear = backgroundPixel(background);
	}

	// A fresh frame each time: the last one stays readable while this one is drawn.
	QImage image;
	// With a zero width or height the image stays null, yet the callbacks still run and the null
	// image becomes lastFrame.
	if (cx > 0 && cy > 0) {
		image = QImage(static_cast<int>(cx), static_cast<int>(cy), QImage::Format_ARGB32);
		image.fill(clear);
	}
	drawCallbacks(image, cx, cy);

	std::lock_guard lock(infoMutex);
	lastFrame = std::move(image);
	++framesRendered;
}

void Display::drawCallbacks(QImage &image, uint32_t cx, uint32_t cy)
{
	std::lock_guard draw(drawMutex);
	SoftwareRenderer renderer(image, cx, cy);
	// A callback may remove others of this display: skip those from then on.
	const std::vector<Callback> pending = callbacks;
	for (const Callback &callback : pending) {
		// If the first callback removes the second, pending still holds the second but callbacks
		// does not. One added meanwhile waits for the next frame.
		if (!registered(callback))
			continue;
		renderer.beginCallback();
		callback.draw(callback.param, cx, cy);
		const DrawRecord record = renderer.endCallback();

		// Taken only after the callback returns: infoMutex is not recursive, and the callback may
		// ask for this display's size.
		std::lock_guard lock(infoMutex);
		lastDraw = record;
		++callbackInvocations;
	}
}

DisplayInfo Display::info() const
{
	DisplayInfo result;
	result.display = const_cast<obs_display *>(static_cast<const obs_display *>(this));
	result.windowId = windowId;
	result.platformDisplay = platformDisplay;
	result.drawCallbacks = callbackCount;

	std::lock_guard lock(infoMutex);
	result.width = width;
	result.height = height;
	result.background = background;
	result.enabled = isEnabled;
	result.framesRendered = framesRendered;
	result.callbackInvocations = callbackInvocations;
	result.lastDraw = lastDraw;
	return result;
}

QImage Display::frame() const
{
	std::lock_guard lock(infoMutex);
	// A deep copy, so the caller's image shares no pixels with lastFrame.
	return lastFrame.copy();
}

} // namespace standin::detail
