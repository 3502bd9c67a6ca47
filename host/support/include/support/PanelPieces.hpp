#pragma once

#include <WidgetNames.hpp>

#include <obs.h>

#include <QObject>
#include <QRgb>

class QWidget;

namespace support {

// A piece of the panel below `root` by the object name the plug-in gives it
// (WidgetName), or null.
template <typename T> T *panelPiece(const QObject *root, const char *name)
{
	return root ? root->findChild<T *>(QLatin1String(name)) : nullptr;
}

// The live host display on the native window of a preview surface, or null.
obs_display_t *displayOf(const QWidget *surface);
// A texture render of the offscreen renderer has drawn the scene that the
// surface stands for (its accessible name), and not yet been freed: a surface
// starts and stops rendering this way at the next frame.
bool drawnOffscreen(const QWidget *surface);
// The surface has a display and that display is enabled, or its scene is drawn
// off screen.
bool rendering(const QWidget *surface);
// The colour in the middle of what the surface shows, as Qt paints it.
QRgb pictureCentre(QWidget *surface);

} // namespace support
