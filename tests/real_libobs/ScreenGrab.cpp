/*
 * Copies a window's rectangle out of the root window into a QImage, over an X connection that
 * lives as long as the object, and returns a null image as soon as a step fails.
 */
#include "ScreenGrab.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

ScreenGrab::ScreenGrab() : connection(XOpenDisplay(nullptr)) {}

ScreenGrab::~ScreenGrab()
{
	if (connection)
		XCloseDisplay(connection);
}

QImage ScreenGrab::grab(WId id) const
{
	if (!connection)
		return {};
	const Window window = static_cast<Window>(id);
	XWindowAttributes attributes = {};
	if (!XGetWindowAttributes(connection, window, &attributes))
		return {};

	const Window root = attributes.root;
	int x = 0;
	int y = 0;
	Window child = 0;
	// Maps the window's own origin to root coordinates, because the position in its attributes is
	// relative to its parent.
	if (!XTranslateCoordinates(connection, window, root, 0, 0, &x, &y, &child))
		return {};

	XImage *pixels = XGetImage(connection, root, x, y, static_cast<unsigned>(attributes.width),
				   static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
	if (!pixels)
		return {};
	QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
	for (int row = 0; row < attributes.height; ++row) {
		auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
		// Keeps the low 24 bits and sets alpha: 0x00123456 becomes 0xff123456.
		for (int column = 0; column < attributes.width; ++column)
			line[column] = 0xff000000u | (static_cast<QRgb>(XGetPixel(pixels, column, row)) & 0xffffffu);
	}
	XDestroyImage(pixels);
	return image;
}
