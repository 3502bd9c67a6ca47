/*
 * Settles the picture's size first, with every early return ahead of the graphics state changes,
 * then draws in the picture's own coordinates and lets a centred viewport do the scaling.
 */
#include "preview/FittedDrawing.hpp"

#include <algorithm>

void drawFitted(obs_source_t *drawn, bool program, uint32_t cx, uint32_t cy, int left, int top)
{
	if (!drawn || cx == 0 || cy == 0)
		return;
	uint32_t sourceWidth = obs_source_get_width(drawn);
	uint32_t sourceHeight = obs_source_get_height(drawn);
	// The program output is measured by the canvas, not by `drawn`, which must still be non-null
	// to get here.
	if (program) {
		obs_video_info ovi = {};
		if (!obs_get_video_info(&ovi))
			return;
		sourceWidth = ovi.base_width;
		sourceHeight = ovi.base_height;
	}
	if (sourceWidth == 0 || sourceHeight == 0)
		return;

	// Fit inside the display, centred, with bars of background colour.
	const double scale = std::min(double(cx) / double(sourceWidth), double(cy) / double(sourceHeight));
	// 1920x1080 into 480x480 gives scale 0.25 and a 480x270 viewport, placed 105 below `top`.
	const int viewportWidth = static_cast<int>(double(sourceWidth) * scale);
	const int viewportHeight = static_cast<int>(double(sourceHeight) * scale);

	gs_viewport_push();
	gs_projection_push();
	const bool previousLinearSrgb = gs_set_linear_srgb(true);

	gs_ortho(0.0f, float(sourceWidth), 0.0f, float(sourceHeight), -100.0f, 100.0f);
	gs_set_viewport(left + (int(cx) - viewportWidth) / 2, top + (int(cy) - viewportHeight) / 2, viewportWidth,
			viewportHeight);

	if (program)
		obs_render_main_texture();
	else
		obs_source_video_render(drawn);

	gs_set_linear_srgb(previousLinearSrgb);
	gs_projection_pop();
	gs_viewport_pop();
}
