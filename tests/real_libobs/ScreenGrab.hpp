#pragma once

#include <QImage>
#include <QWidget>

struct _XDisplay;

// Reads back what the X server shows of a native window: the root window's
// pixels under it, so the host's own child windows are included.
class ScreenGrab {
public:
	// A connection of its own, apart from the one the host renders through.
	ScreenGrab();
	~ScreenGrab();
	ScreenGrab(const ScreenGrab &) = delete;
	ScreenGrab &operator=(const ScreenGrab &) = delete;

	bool isOpen() const { return connection != nullptr; }
	// The window's area, opaque; a null image if it cannot be read.
	QImage grab(WId window) const;

private:
	_XDisplay *connection = nullptr;
};
