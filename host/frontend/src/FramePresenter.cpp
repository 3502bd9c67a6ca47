/*
 * Copies rendered display frames into native windows. Each timer tick runs presentNow(), which
 * walks the displays, finds or makes a Target for each window through targetFor() and paints those
 * that have a new frame. A Target does not own its window, so eventFilter() drops it before the
 * window's surface goes, and presentNow() drops it once no display uses the window.
 */
#include "FramePresenter.hpp"

#include <standin/ObsStandin.hpp>

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace standin::frontend {

FramePresenter::FramePresenter()
{
	timer.setTimerType(Qt::PreciseTimer);
	QObject::connect(&timer, &QTimer::timeout, this, [this]() { presentNow(); });
}

FramePresenter::~FramePresenter()
{
	stop();
	for (const auto &target : std::as_const(targets))
		target->window->removeEventFilter(this);
}

void FramePresenter::start(int framesPerSecond)
{
	// Whole milliseconds: 30 frames a second give 33 ms. Zero or a negative rate counts as 1,
	// which also avoids a division by zero.
	timer.start(1000 / std::max(1, framesPerSecond));
}

void FramePresenter::stop()
{
	timer.stop();
}

// The window's backing store, made on first use. The native window belongs to
// the widget; a store must go before the window's surface does, which the
// event filter sees coming.
FramePresenter::Target *FramePresenter::targetFor(uint32_t windowId)
{
	auto found = targets.find(windowId);
	if (found != targets.end())
		return found->get();
	QWidget *widget = QWidget::find(static_cast<WId>(windowId));
	QWindow *window = widget ? widget->windowHandle() : nullptr;
	// A widget without a native window yet leaves no entry behind, so the next tick looks again.
	if (!window)
		return nullptr;
	auto target = std::make_shared<Target>();
	target->window = window;
	target->store = std::make_unique<QBackingStore>(window);
	window->installEventFilter(this);
	targets.insert(windowId, target);
	return target.get();
}

void FramePresenter::forget(uint32_t windowId)
{
	auto found = targets.find(windowId);
	if (found == targets.end())
		return;
	(*found)->window->removeEventFilter(this);
	targets.erase(found);
}

bool FramePresenter::eventFilter(QObject *watched, QEvent *event)
{
	if (event->type() == QEvent::PlatformSurface &&
	    static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
		    QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
		for (auto it = targets.begin(); it != targets.end(); ++it) {
			if ((*it)->window == watched) {
				// Erasing the entry invalidates the iterator, so the loop has to end here.
				forget(it.key());
				break;
			}
		}
	}
	return QObject::eventFilter(watched, event);
}

int FramePresenter::presentNow()
{
	int painted = 0;
	QSet<uint32_t> live;
	for (const DisplayInfo &info : displays()) {
		live.insert(info.windowId);
		if (!info.enabled || info.framesRendered == 0)
			continue;
		Target *target = targetFor(info.windowId);
		// lastFrame is not touched for a hidden window, so its newest frame is painted once the
		// window is exposed.
		if (!target || !target->window->isExposed() || target->lastFrame == info.framesRendered)
			continue;
		const QImage frame = displayFrame(info.display);
		if (frame.isNull())
			continue;
		target->lastFrame = info.framesRendered;

		const QSize size = target->window->size();
		const QRect area(QPoint(0, 0), size);
		target->store->resize(size);
		target->store->beginPaint(area);
		{
			// The block ends the painter before endPaint(). Source mode replaces the old pixels
			// instead of blending the frame over them.
			QPainter painter(target->store->paintDevice());
			painter.setCompositionMode(QPainter::CompositionMode_Source);
			painter.drawImage(area, frame);
		}
		target->store->endPaint();
		target->store->flush(area);
		++painted;
	}
	// Windows whose display went away keep their last picture but lose the store.
	for (const uint32_t windowId : targets.keys()) {
		// keys() is a copy, so entries can be erased while looping. Disabled displays are in the
		// live set too and keep their store.
		if (!live.contains(windowId))
			forget(windowId);
	}
	presented += painted;
	return painted;
}

} // namespace standin::frontend
