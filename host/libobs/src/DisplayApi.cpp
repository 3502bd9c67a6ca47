// Display calls of the public API, and the stand-in's display inspection.

#include "DisplayRegistry.hpp"
#include "Internal.hpp"

#include <obs-nix-platform.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

using standin::detail::DisplayRegistry;

namespace {

// On Wayland the real back end reads no window id: it makes its EGL window on
// the wl_surface carried in window.display, which must be the surface Qt gives
// for a live widget's native window.
bool waylandSurfaceUsable(const gs_init_data &data)
{
	DisplayRegistry &registry = DisplayRegistry::instance();
	QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
	if (data.window.display && native && standin::onUiThread()) {
		const QList<QWidget *> widgets = QApplication::allWidgets();
		for (QWidget *widget : widgets) {
			QWindow *window = widget->windowHandle();
			if (window && native->nativeResourceForWindow("surface", window) == data.window.display)
				return true;
		}
	}
	registry.violation("[standin] display: obs_display_create: window.display %p is not the wl_surface of a live "
			   "widget's native window",
			   data.window.display);
	return false;
}

// The real host renders into the native window named by the init data, on the
// platform's display connection: an id that is no live widget's window cannot
// take a swap chain.
bool windowUsable(const gs_init_data &data)
{
	if (obs_get_nix_platform() == OBS_NIX_PLATFORM_WAYLAND)
		return waylandSurfaceUsable(data);
	DisplayRegistry &registry = DisplayRegistry::instance();
	if (data.window.display != obs_get_nix_platform_display())
		registry.violation(
			"[standin] display: obs_display_create: window.display %p is not the platform display %p",
			data.window.display, obs_get_nix_platform_display());
	// Widgets can be looked up only on the UI thread; checkUiThread has reported any other.
	if (!standin::onUiThread())
		return true;
	if (QWidget::find(static_cast<WId>(data.window.id)))
		return true;
	registry.violation(
		"[standin] display: obs_display_create: window id %u is not the native window of a live widget",
		data.window.id);
	return false;
}

} // namespace

obs_display_t *obs_display_create(const struct gs_init_data *graphics_data, uint32_t backround_color)
{
	standin::detail::checkUiThread("obs_display_create");
	if (!graphics_data) {
		DisplayRegistry::instance().violation("[standin] display: obs_display_create called without init data");
		return nullptr;
	}
	if (!windowUsable(*graphics_data))
		return nullptr;
	return DisplayRegistry::instance().create(*graphics_data, backround_color);
}

void obs_display_destroy(obs_display_t *display)
{
	standin::detail::checkUiThread("obs_display_destroy");
	if (!display)
		return;
	if (DisplayRegistry::instance().checkLive(display, "obs_display_destroy"))
		DisplayRegistry::instance().destroy(display);
}

void obs_display_resize(obs_display_t *display, uint32_t cx, uint32_t cy)
{
	if (DisplayRegistry::instance().checkLive(display, "obs_display_resize"))
		display->resize(cx, cy);
}

void obs_display_set_enabled(obs_display_t *display, bool enable)
{
	if (DisplayRegistry::instance().checkLive(display, "obs_display_set_enabled"))
		display->setEnabled(enable);
}

bool obs_display_enabled(obs_display_t *display)
{
	return DisplayRegistry::instance().checkLive(display, "obs_display_enabled") && display->enabled();
}

void obs_display_add_draw_callback(obs_display_t *display, void (*draw)(void *param, uint32_t cx, uint32_t cy),
				   void *param)
{
	if (DisplayRegistry::instance().checkLive(display, "obs_display_add_draw_callback"))
		display->addDrawCallback(draw, param);
}

void obs_display_remove_draw_callback(obs_display_t *display, void (*draw)(void *param, uint32_t cx, uint32_t cy),
				      void *param)
{
	if (DisplayRegistry::instance().checkLive(display, "obs_display_remove_draw_callback"))
		display->removeDrawCallback(draw, param);
}

void obs_display_set_background_color(obs_display_t *display, uint32_t color)
{
	if (DisplayRegistry::instance().checkLive(display, "obs_display_set_background_color"))
		display->setBackground(color);
}

void obs_display_size(obs_display_t *display, uint32_t *width, uint32_t *height)
{
	if (DisplayRegistry::instance().checkLive(display, "obs_display_size")) {
		display->size(width, height);
		return;
	}
	if (width)
		*width = 0;
	if (height)
		*height = 0;
}

namespace standin {

std::vector<DisplayInfo> displays()
{
	return DisplayRegistry::instance().infos();
}

DisplayInfo displayInfo(obs_display_t *display)
{
	return DisplayRegistry::instance().info(display);
}

QImage displayFrame(obs_display_t *display)
{
	return DisplayRegistry::instance().frame(display);
}

long displaysCreated()
{
	return DisplayRegistry::instance().created();
}

void setDisplayCreationFails(bool fails)
{
	DisplayRegistry::instance().setCreationFails(fails);
}

int displayViolations()
{
	return DisplayRegistry::instance().violations();
}

void resetDisplayViolations()
{
	DisplayRegistry::instance().resetViolations();
}

namespace detail {

long liveDisplays()
{
	return DisplayRegistry::instance().liveDisplays();
}

long liveDrawCallbacks()
{
	return DisplayRegistry::instance().liveDrawCallbacks();
}

} // namespace detail
} // namespace standin
