/*
 * Takes a picture of a window, either from the screen under X11 or by composing it from the
 * rendered widgets and the newest frame of each display. A null window gives a null image.
 */
#include "Screenshot.hpp"

#include <standin/ObsStandin.hpp>

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace Screenshot {

namespace {

QImage composed(QWidget *window)
{
	QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
	QPainter painter(&image);
	for (const standin::DisplayInfo &info : standin::displays()) {
		// The display knows just a window id. Displays without a living widget, hidden ones and
		// those in other windows are skipped.
		QWidget *widget = QWidget::find(static_cast<WId>(info.windowId));
		if (!info.enabled || !widget || !widget->isVisible() || widget->window() != window)
			continue;
		const QImage frame = standin::displayFrame(info.display);
		if (frame.isNull())
			continue;
		// Only the part of the window that its ancestors leave visible (a tile scrolled half out of view).
		const QRect visible = widget->visibleRegion().boundingRect();
		const QPoint origin = widget->mapTo(window, QPoint(0, 0));
		painter.save();
		// visibleRegion() is in the widget's own coordinates and is shifted by origin. The frame
		// is still drawn at the widget's full size, so clipping cuts it without rescaling.
		painter.setClipRect(QRectF(QRect(origin + visible.topLeft(), visible.size())).toRect());
		painter.drawImage(QRectF(QPointF(origin), QSizeF(widget->size())), frame);
		painter.restore();
	}
	return image;
}

} // namespace

QImage take(QWidget *window)
{
	if (!window)
		return {};
	if (QGuiApplication::platformName() == QLatin1String("xcb") && window->screen())
		return window->screen()->grabWindow(window->winId()).toImage();
	return composed(window);
}

} // namespace Screenshot
