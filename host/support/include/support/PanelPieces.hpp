#pragma once

#include <WidgetNames.hpp>

#include <obs.h>

#include <QObject>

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
// The surface has a display and that display is enabled.
bool rendering(const QWidget *surface);

} // namespace support
