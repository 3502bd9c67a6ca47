#pragma once

#include <WidgetNames.hpp>

#include <obs.h>

#include <QObject>
#include <QRgb>

#include <map>
#include <string>

class QWidget;

namespace support {

// The frames from the drawing of an offscreen picture to its hand-over to the
// UI thread: drawn after the host's drawing of one frame, staged at the start
// of the next, read back at the start of the one after.
constexpr int framesToPicture = 3;

// A piece of the panel below `root` by the object name the plug-in gives it
// (WidgetName), or null.
template <typename T> T *panelPiece(const QObject *root, const char *name)
{
	return root ? root->findChild<T *>(QLatin1String(name)) : nullptr;
}

// The live host display on the native window of a preview surface, or null.
obs_display_t *displayOf(const QWidget *surface);
// The offscreen renderer's last draw, in a texture render not yet freed, drew
// the scene that the surface stands for (its accessible name): at every frame,
// a surface starts and stops rendering this way at the next frame.
bool drawnOffscreen(const QWidget *surface);
// Adds the pictures drawn off screen in the last frame to `counts`, by scene
// name, and returns how many there were.
long countPicturesDrawn(std::map<std::string, long> &counts);
// The surface has a display and that display is enabled, or its scene is drawn
// off screen.
bool rendering(const QWidget *surface);
// The colour in the middle of what the surface shows, as Qt paints it.
QRgb pictureCentre(QWidget *surface);

} // namespace support
