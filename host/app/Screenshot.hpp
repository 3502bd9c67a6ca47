#pragma once

// A picture of the host's main window as it is on screen. On X11 the window
// system's own pixels are read back (the frames the presenter painted into the
// native windows included); elsewhere, as on Qt's offscreen platform, the
// widgets are rendered and each display's newest frame is laid over its window.

#include <QImage>

class QWidget;

namespace Screenshot {

QImage take(QWidget *window);

} // namespace Screenshot
