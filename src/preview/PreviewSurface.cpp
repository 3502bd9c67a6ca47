#include "preview/PreviewSurface.hpp"
#include "preview/FittedDrawing.hpp"
#include "preview/NativeWindowFollower.hpp"

#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QWindow>

#if defined(__linux__) || defined(__FreeBSD__)
#include <obs-nix-platform.h>
#if QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>
#endif
#endif

namespace {

// The host's description of a native window, filled as the host's own Qt
// displays fill it. False when the platform gives nothing the host's graphics
// can draw into; no display is made then.
bool describeWindow(QWindow *window, gs_window &description)
{
	if (!window)
		return false;
#if defined(_WIN32)
	description.hwnd = reinterpret_cast<void *>(window->winId());
#elif defined(__APPLE__)
	description.view = reinterpret_cast<id>(window->winId());
#elif defined(__linux__) || defined(__FreeBSD__)
	switch (obs_get_nix_platform()) {
	case OBS_NIX_PLATFORM_X11_EGL:
		description.id = static_cast<uint32_t>(window->winId());
		description.display = obs_get_nix_platform_display();
		break;
	case OBS_NIX_PLATFORM_WAYLAND: {
		// The back end draws into the window's wl_surface, carried in `display`.
#if QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
		QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
		description.display = native ? native->nativeResourceForWindow("surface", window) : nullptr;
#else
		description.display = reinterpret_cast<void *>(window->winId());
#endif
		return description.display != nullptr;
	}
	default:
		return false;
	}
#endif
	return true;
}

} // namespace

PreviewSurface::PreviewSurface(QWidget *parent) : QWidget(parent)
{
	// The host paints the display's native window; Qt must never touch it.
	setAttribute(Qt::WA_PaintOnScreen);
	setAttribute(Qt::WA_NoSystemBackground);
	setAttribute(Qt::WA_OpaquePaintEvent);
	// Only this widget gets a native window: its ancestors (the host's Scenes
	// panel among them) stay plain widgets, as above the host's own displays.
	setAttribute(Qt::WA_DontCreateNativeAncestors);
	setAttribute(Qt::WA_NativeWindow);
	setMinimumSize(160, 90);
	setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The source reference goes with its holder, after the display.
PreviewSurface::~PreviewSurface()
{
	destroyDisplay();
}

QPaintEngine *PreviewSurface::paintEngine() const
{
	return nullptr;
}

QSize PreviewSurface::displaySize(const QSize &widgetSize) const
{
	return widgetSize * devicePixelRatioF();
}

/* ---- Display ------------------------------------------------------------- */

void PreviewSurface::createDisplay()
{
	if (closing || !displayEnabled || display || !isVisible() || width() <= 0 || height() <= 0)
		return;

	winId(); // makes the native window
	// As the host's own previews, not before the window is on screen: so the
	// display comes after the host's own main preview. The host draws its
	// displays newest first, and under X11 one drawn after the host's large
	// preview waits for the X server to take that picture (about 6 ms a frame).
	watchWindow();
	if (!windowHandle() || !windowHandle()->isExposed())
		return;
	NativeWindowFollower::follow(this);
	gs_init_data info = {};
	if (!describeWindow(windowHandle(), info.window))
		return;
	const QSize size = displaySize(this->size());
	info.cx = static_cast<uint32_t>(size.width());
	info.cy = static_cast<uint32_t>(size.height());
	info.num_backbuffers = 0;
	info.format = GS_BGRA;
	info.zsformat = GS_ZS_NONE;
	info.adapter = 0;

	display = obs_display_create(&info, previewBackground);
	// A failed creation is retried by the next expose, paint, resize or show.
	if (display)
		obs_display_add_draw_callback(display, drawCallback, this);
}

// The next expose, show, paint or resize makes the display again.
void PreviewSurface::dropDisplay()
{
	if (!display)
		return;
	// The graphics thread must be done with this surface before the display goes.
	obs_display_remove_draw_callback(display, drawCallback, this);
	display = nullptr; // destroys it
}

void PreviewSurface::destroyDisplay()
{
	closing = true;
	dropDisplay();
	setSource(nullptr, false);
}

void PreviewSurface::setDisplayEnabled(bool enabled)
{
	if (enabled == displayEnabled)
		return;

	displayEnabled = enabled;
	if (enabled)
		createDisplay();
	if (display)
		obs_display_set_enabled(display, enabled && isVisible());
	updateShowing();
}

/* ---- Source binding -------------------------------------------------------- */

// Host-side work (showing calls, a release that may be the last) stays outside
// the lock so that the graphics thread never waits on it. The new binding is
// shown before the old one is hidden, so a source that stays bound never drops
// to a showing count of zero.
void PreviewSurface::setSource(obs_source_t *newSource, bool program)
{
	OBSSourceAutoRelease handedOver = newSource;
	const bool show = newSource && !program && isVisible() && displayEnabled;

	{
		std::lock_guard<std::mutex> lock(sourceMutex);
		if (source == newSource && renderProgram == program && showing == show)
			return;
	}

	if (show)
		obs_source_inc_showing(newSource);

	// Declared after handedOver, so released before it.
	OBSSourceAutoRelease old;
	bool oldShowing;
	{
		std::lock_guard<std::mutex> lock(sourceMutex);
		old = obs_source_get_ref(source);
		oldShowing = showing;
		source = obs_source_get_ref(newSource); // releases the previous one, never the last
		renderProgram = program;
		showing = show;
	}

	if (old && oldShowing)
		obs_source_dec_showing(old);
}

void PreviewSurface::updateShowing()
{
	OBSSourceAutoRelease current;
	bool program;
	{
		std::lock_guard<std::mutex> lock(sourceMutex);
		current = obs_source_get_ref(source);
		program = renderProgram;
	}
	setSource(obs_source_get_ref(current), program);
}

/* ---- Widget events --------------------------------------------------------- */

void PreviewSurface::paintEvent(QPaintEvent *)
{
	createDisplay();
}

void PreviewSurface::resizeDisplay()
{
	if (!display)
		return;
	const QSize size = displaySize(this->size());
	obs_display_resize(display, static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height()));
}

void PreviewSurface::resizeEvent(QResizeEvent *event)
{
	QWidget::resizeEvent(event);
	createDisplay();
	resizeDisplay();
}

// A move to a screen of another scale factor changes the size in pixels but
// not the widget's, so no resize event comes: the display follows the screen.
bool PreviewSurface::event(QEvent *event)
{
	const bool handled = QWidget::event(event);
	switch (event->type()) {
	case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
	case QEvent::DevicePixelRatioChange:
#endif
		resizeDisplay();
		break;
	default:
		break;
	}
	return handled;
}

// The native window's own events, as the host's previews watch theirs: its
// surface about to go takes the display with it, before the window system
// destroys what the display draws into; once exposed, the display is made.
void PreviewSurface::watchWindow()
{
	QWindow *window = windowHandle();
	if (!window || window == watchedWindow)
		return;
	if (watchedWindow)
		watchedWindow->removeEventFilter(this);
	watchedWindow = window;
	window->installEventFilter(this);
}

bool PreviewSurface::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == watchedWindow) {
		if (event->type() == QEvent::PlatformSurface &&
		    static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
			    QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
			dropDisplay();
		else if (event->type() == QEvent::Expose && watchedWindow->isExposed())
			createDisplay();
	}
	return QWidget::eventFilter(watched, event);
}

void PreviewSurface::showEvent(QShowEvent *event)
{
	QWidget::showEvent(event);
	createDisplay();
	updateShowing();
	if (display)
		obs_display_set_enabled(display, displayEnabled);
}

// Under Wayland a hidden window's surface gets no frames, and a display drawn
// into it holds the graphics thread, and the graphics lock with it, waiting for
// one: there the display goes while the window is hidden, as the host's own
// previews let theirs go. Elsewhere it stays, switched off: the host's X11
// graphics never free the window and surface of a display they destroy, so
// each display made again would cost the host memory for good.
bool PreviewSurface::keepsDisplayWhileHidden()
{
#if defined(__linux__) || defined(__FreeBSD__)
	return obs_get_nix_platform() != OBS_NIX_PLATFORM_WAYLAND;
#else
	return true;
#endif
}

void PreviewSurface::hideEvent(QHideEvent *event)
{
	if (!keepsDisplayWhileHidden())
		dropDisplay();
	else if (display)
		obs_display_set_enabled(display, false);
	QWidget::hideEvent(event);
	// No longer visible, so the showing reference goes.
	updateShowing();
}

void PreviewSurface::mouseReleaseEvent(QMouseEvent *event)
{
	if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClicked)
		onClicked();
	QWidget::mouseReleaseEvent(event);
}

/* ---- Rendering (graphics thread) ------------------------------------------ */

OBSSourceAutoRelease PreviewSurface::drawnSource(bool &program)
{
	std::lock_guard<std::mutex> lock(sourceMutex);
	program = renderProgram;
	return obs_source_get_ref(source);
}

// Only a reference and the flag are taken under the lock; the frame is drawn on
// this reference even if the surface is rebound meanwhile. It is released
// last, after the graphics state is restored.
void PreviewSurface::drawCallback(void *data, uint32_t cx, uint32_t cy)
{
	bool program;
	OBSSourceAutoRelease drawn = static_cast<PreviewSurface *>(data)->drawnSource(program);
	if (drawn)
		drawFitted(drawn, program, cx, cy);
}
