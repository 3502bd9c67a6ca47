/*
 * Shows an OBS display inside a native Qt window. The display is made lazily, by the first paint,
 * resize or show event that finds the widget visible with a real size, and its draw callback then
 * renders on the graphics thread. The scene pointer is what the two threads share: setScene swaps
 * it under sceneMutex, and draw takes its own reference under the same lock.
 */
#include "ProgramView.hpp"

#include <standin/ObsStandin.hpp>

#include <graphics/graphics.h>
#if defined(__linux__) || defined(__FreeBSD__)
#include <obs-nix-platform.h>
#endif

#include <QResizeEvent>

#include <algorithm>

namespace standin::frontend {

namespace {

constexpr uint32_t background = 0xff202020;

} // namespace

ProgramView::ProgramView(Shows shows_, QWidget *parent) : QWidget(parent), shows(shows_)
{
	// Keeps Qt from painting over the display's picture, together with the null paintEngine;
	// WA_NativeWindow gives the widget a window id of its own for create to pass on.
	setAttribute(Qt::WA_PaintOnScreen);
	setAttribute(Qt::WA_NoSystemBackground);
	setAttribute(Qt::WA_OpaquePaintEvent);
	setAttribute(Qt::WA_NativeWindow);
	setMinimumSize(160, 90);
	setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ProgramView::~ProgramView()
{
	// The callback holds a pointer to this object, so it is unregistered before the scene
	// reference is dropped.
	destroy();
	setScene(nullptr);
}

void ProgramView::setScene(obs_source_t *newScene)
{
	// Taking the new reference before releasing the old one keeps the scene alive when the same
	// one is set again. The release waits until the lock is gone, so no source is torn down under
	// it.
	obs_source_t *added = hostRef(newScene);
	obs_source_t *old;
	{
		std::lock_guard lock(sceneMutex);
		old = scene;
		scene = added;
	}
	hostRelease(old);
}

void ProgramView::create()
{
	// Safe to call from every event: an existing display is kept, and a failed creation leaves
	// view null for the next event to retry.
	if (view || !isVisible() || width() <= 0 || height() <= 0)
		return;
	gs_init_data info = {};
	info.window.id = static_cast<uint32_t>(winId());
	info.window.display = obs_get_nix_platform_display();
	// Qt sizes are logical while the display counts device pixels: 400 x 300 at a ratio of 1.5
	// becomes 600 x 450.
	const QSize size = this->size() * devicePixelRatioF();
	info.cx = static_cast<uint32_t>(size.width());
	info.cy = static_cast<uint32_t>(size.height());
	info.format = GS_BGRA;
	info.zsformat = GS_ZS_NONE;
	view = obs_display_create(&info, background);
	if (view)
		obs_display_add_draw_callback(view, draw, this);
}

void ProgramView::destroy()
{
	if (!view)
		return;
	obs_display_remove_draw_callback(view, draw, this);
	obs_display_destroy(view);
	view = nullptr;
}

void ProgramView::paintEvent(QPaintEvent *)
{
	create();
}

void ProgramView::resizeEvent(QResizeEvent *event)
{
	QWidget::resizeEvent(event);
	create();
	if (view) {
		const QSize size = event->size() * devicePixelRatioF();
		obs_display_resize(view, static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height()));
	}
}

void ProgramView::showEvent(QShowEvent *event)
{
	QWidget::showEvent(event);
	create();
	if (view)
		obs_display_set_enabled(view, true);
}

void ProgramView::hideEvent(QHideEvent *event)
{
	// The display survives hiding and only stops being rendered; showEvent enables it again.
	if (view)
		obs_display_set_enabled(view, false);
	QWidget::hideEvent(event);
}

// Graphics thread: the canvas, letter-boxed, drawn from the program output or the preview scene.
void ProgramView::draw(void *data, uint32_t cx, uint32_t cy)
{
	auto *self = static_cast<ProgramView *>(data);
	obs_video_info video;
	if (cx == 0 || cy == 0 || !obs_get_video_info(&video) || !video.base_width || !video.base_height)
		return;
	obs_source_t *drawn = nullptr;
	if (self->shows == Shows::Preview) {
		std::lock_guard lock(self->sceneMutex);
		// This extra reference lets setScene replace the scene during rendering without the lock
		// being held for the whole draw.
		drawn = hostRef(self->scene);
		if (!drawn)
			return;
	}
	// The smaller ratio fits the whole canvas: 1920 x 1080 in 960 x 600 gives a scale of 0.5, a
	// 960 x 540 picture and bars of 30 above and below.
	const double scale = std::min(double(cx) / video.base_width, double(cy) / video.base_height);
	const int width = int(video.base_width * scale), height = int(video.base_height * scale);
	gs_viewport_push();
	gs_projection_push();
	// The projection stays in canvas units, so the viewport alone does the scaling.
	gs_ortho(0.0f, float(video.base_width), 0.0f, float(video.base_height), -100.0f, 100.0f);
	gs_set_viewport((int(cx) - width) / 2, (int(cy) - height) / 2, width, height);
	if (drawn)
		obs_source_video_render(drawn);
	else
		obs_render_main_texture();
	gs_projection_pop();
	gs_viewport_pop();
	hostRelease(drawn);
}

} // namespace standin::frontend
