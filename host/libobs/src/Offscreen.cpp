// Texture renders and stage surfaces: drawing off screen and reading the
// picture back, as the host's thumbnails and screenshots do. Every object is
// made, used and freed inside the graphics context; the picture drawn into a
// texture render reaches the CPU only through a stage surface. As the host's,
// a texture render draws once until it is reset: a begin after an end and
// before gs_texrender_reset returns false and leaves the last picture.

#include "DisplayRegistry.hpp"
#include "GraphicsContext.hpp"
#include "Internal.hpp"
#include "SoftwareRenderer.hpp"

#include <graphics/graphics.h>
#include <graphics/vec4.h>

#include <QImage>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

using standin::detail::DisplayRegistry;
using standin::detail::GraphicsContext;
using standin::detail::SoftwareRenderer;

struct gs_texture {
	QImage image; // ARGB32, as the software renderer draws
};

// A non-null renderer means a draw is in progress, and rendered means a finished picture is
// waiting for a reset. The renderer keeps a reference to texture.image and liveRenders keeps the
// raw pointer, so the object must stay at one address while it lives.
struct gs_texture_render {
	gs_color_format format;
	gs_texture texture;
	std::unique_ptr<SoftwareRenderer> renderer; // while between begin and end
	bool rendered = false;                      // ended since the last reset: begin refuses
	standin::OffscreenRenderInfo info;          // guarded by objectsMutex
};

struct gs_stage_surface {
	uint32_t width, height;
	gs_color_format format;
	QImage bytes; // RGBA8888: the byte order of GS_RGBA
	bool staged = false;
	bool mapped = false;
};

namespace {

// The live objects, for the accounting and the inspection.
std::mutex objectsMutex;
std::vector<gs_texture_render *> liveRenders;
long liveStages = 0;

// Reports a breach of the call rules and returns false, so that a bool function can report and
// fail in one statement.
bool violation(const char *what)
{
	DisplayRegistry::instance().violation("[standin] graphics: %s", what);
	return false;
}

} // namespace

long standin::detail::liveGraphicsObjects()
{
	std::lock_guard lock(objectsMutex);
	return static_cast<long>(liveRenders.size()) + liveStages;
}

// Copies each info under the lock, in order of creation, so the result stays valid after the
// renders are destroyed.
std::vector<standin::OffscreenRenderInfo> standin::offscreenRenders()
{
	std::lock_guard lock(objectsMutex);
	std::vector<OffscreenRenderInfo> infos;
	for (const gs_texture_render *render : liveRenders)
		infos.push_back(render->info);
	return infos;
}

std::vector<standin::DrawRecord> standin::offscreenPictures(bool thisFrameOnly)
{
	std::lock_guard lock(objectsMutex);
	std::vector<DrawRecord> pictures;
	for (const gs_texture_render *render : liveRenders) {
		// The frame time moves on only in tickFrame, so an equal time means that the render's last
		// draw ended in the current frame.
		if (thisFrameOnly && render->info.lastFrameTime != obs_get_video_frame_time())
			continue;
		pictures.insert(pictures.end(), render->info.pictures.begin(), render->info.pictures.end());
	}
	return pictures;
}

gs_texrender_t *gs_texrender_create(enum gs_color_format format, enum gs_zstencil_format)
{
	if (!GraphicsContext::check("gs_texrender_create"))
		return nullptr;
	auto *render = new gs_texture_render{format, {}, nullptr, false, {}};
	std::lock_guard lock(objectsMutex);
	liveRenders.push_back(render);
	return render;
}

// When the context check fails, the object is neither freed nor taken off the list, so it still
// counts in liveGraphicsObjects. An unfinished draw is reported, but the object is freed all the
// same.
void gs_texrender_destroy(gs_texrender_t *texrender)
{
	if (!texrender || !GraphicsContext::check("gs_texrender_destroy"))
		return;
	if (texrender->renderer)
		violation("gs_texrender_destroy between gs_texrender_begin and gs_texrender_end");
	{
		std::lock_guard lock(objectsMutex);
		// The erase needs a real entry, so the pointer must come from gs_texrender_create and must
		// not have been destroyed before.
		liveRenders.erase(std::find(liveRenders.begin(), liveRenders.end(), texrender));
	}
	delete texrender;
}

bool gs_texrender_begin(gs_texrender_t *texrender, uint32_t cx, uint32_t cy)
{
	if (!texrender || !GraphicsContext::check("gs_texrender_begin"))
		return false;
	if (texrender->renderer)
		return violation("gs_texrender_begin on a texture render already begun");
	// These cases fail without a violation. A caller that gets false must not call
	// gs_texrender_end, which would report an end without a begin.
	if (texrender->rendered || cx == 0 || cy == 0)
		return false;
	QImage &image = texrender->texture.image;
	// A new image is made only when the size changes. Its pixels start out undefined, and at an
	// unchanged size the last picture is still there, so a caller that needs a known background
	// has to call gs_clear first.
	if (image.width() != static_cast<int>(cx) || image.height() != static_cast<int>(cy))
		image = QImage(static_cast<int>(cx), static_cast<int>(cy), QImage::Format_ARGB32);
	// Construction makes this renderer current on the thread, so the gs_* calls that follow draw
	// into this image until gs_texrender_end.
	texrender->renderer = std::make_unique<SoftwareRenderer>(image, cx, cy);
	texrender->renderer->beginCallback();
	return true;
}

bool gs_texrender_begin_with_color_space(gs_texrender_t *texrender, uint32_t cx, uint32_t cy, enum gs_color_space)
{
	return gs_texrender_begin(texrender, cx, cy);
}

void gs_texrender_end(gs_texrender_t *texrender)
{
	if (!texrender || !GraphicsContext::check("gs_texrender_end"))
		return;
	if (!texrender->renderer) {
		violation("gs_texrender_end without gs_texrender_begin");
		return;
	}
	// Nested renders must end in reverse order of their begins, because destroying a renderer puts
	// back the one that was current when it was made.
	if (SoftwareRenderer::current() != texrender->renderer.get())
		violation("gs_texrender_end on a texture render that is not the current target");
	// The order matters: endCallback works out the balanced flag that drawnRecords then copies
	// into each picture, and both need the renderer that reset destroys.
	const standin::DrawRecord record = texrender->renderer->endCallback();
	std::vector<standin::DrawRecord> pictures = texrender->renderer->drawnRecords();
	texrender->renderer.reset();
	texrender->rendered = true;
	// The lock is taken only now, to publish the results together; a reader on another thread sees
	// either the previous draw's info or this one's.
	std::lock_guard lock(objectsMutex);
	standin::OffscreenRenderInfo &info = texrender->info;
	info.width = static_cast<uint32_t>(texrender->texture.image.width());
	info.height = static_cast<uint32_t>(texrender->texture.image.height());
	info.lastDraw = record;
	info.pictures = std::move(pictures);
	info.lastFrameTime = obs_get_video_frame_time();
	++info.framesDrawn;
}

// Only lets the next begin through. The last picture and its info stay until another draw replaces
// them.
void gs_texrender_reset(gs_texrender_t *texrender)
{
	if (texrender && GraphicsContext::check("gs_texrender_reset"))
		texrender->rendered = false;
}

// Returns null until the first successful begin has made the image. The texture is a member of the
// render, so the pointer must not be used after gs_texrender_destroy, and a later begin changes
// the picture behind it.
gs_texture_t *gs_texrender_get_texture(const gs_texrender_t *texrender)
{
	if (!texrender || texrender->texture.image.isNull())
		return nullptr;
	return const_cast<gs_texture *>(&texrender->texture);
}

enum gs_color_format gs_texrender_get_format(const gs_texrender_t *texrender)
{
	return texrender ? texrender->format : GS_UNKNOWN;
}

// The whole target, whatever the viewport, as a real clear does.
void gs_clear(uint32_t clear_flags, const struct vec4 *color, float, uint8_t)
{
	SoftwareRenderer *renderer = SoftwareRenderer::current();
	if (!renderer) {
		violation("gs_clear called outside a draw");
		return;
	}
	// Only colour is cleared; a call with just depth or stencil flags changes nothing.
	if (!(clear_flags & GS_CLEAR_COLOR) || !color)
		return;
	// Clamps, then rounds to the nearest step: 0.5 gives 0.5 * 255 + 0.5 = 128, and 1.7 is cut to
	// 1.0 and gives 255.
	auto channel = [](float value) { return static_cast<int>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
	renderer->clear(qRgba(channel(color->x), channel(color->y), channel(color->z), channel(color->w)));
}

gs_stagesurf_t *gs_stagesurface_create(uint32_t width, uint32_t height, enum gs_color_format color_format)
{
	if (!GraphicsContext::check("gs_stagesurface_create"))
		return nullptr;
	if (width == 0 || height == 0)
		return nullptr;
	std::lock_guard lock(objectsMutex);
	++liveStages;
	// The surface starts with no bytes and staged false, so mapping it fails until
	// gs_stage_texture has filled it.
	return new gs_stage_surface{width, height, color_format, {}, false, false};
}

void gs_stagesurface_destroy(gs_stagesurf_t *stagesurf)
{
	if (!stagesurf || !GraphicsContext::check("gs_stagesurface_destroy"))
		return;
	if (stagesurf->mapped)
		violation("gs_stagesurface_destroy on a mapped stage surface");
	{
		std::lock_guard lock(objectsMutex);
		--liveStages;
	}
	delete stagesurf;
}

uint32_t gs_stagesurface_get_width(const gs_stagesurf_t *stagesurf)
{
	return stagesurf ? stagesurf->width : 0;
}

uint32_t gs_stagesurface_get_height(const gs_stagesurf_t *stagesurf)
{
	return stagesurf ? stagesurf->height : 0;
}

enum gs_color_format gs_stagesurface_get_color_format(const gs_stagesurf_t *stagesurf)
{
	return stagesurf ? stagesurf->format : GS_UNKNOWN;
}

// Only a texture of the stage surface's own size can be staged.
void gs_stage_texture(gs_stagesurf_t *dst, gs_texture_t *src)
{
	if (!dst || !src || !GraphicsContext::check("gs_stage_texture"))
		return;
	// A texture with no image has width and height 0 and is refused here too, since a stage
	// surface is at least 1 x 1.
	if (src->image.width() != static_cast<int>(dst->width) ||
	    src->image.height() != static_cast<int>(dst->height)) {
		violation("gs_stage_texture: texture and stage surface differ in size");
		return;
	}
	// Replacing bytes now would free the memory that the pointer handed out by gs_stagesurface_map
	// still refers to.
	if (dst->mapped) {
		violation("gs_stage_texture into a mapped stage surface");
		return;
	}
	// The conversion makes a separate copy, so later draws into the texture do not change what was
	// staged.
	dst->bytes = src->image.convertToFormat(QImage::Format_RGBA8888);
	dst->staged = true;
}

bool gs_stagesurface_map(gs_stagesurf_t *stagesurf, uint8_t **data, uint32_t *linesize)
{
	if (!stagesurf || !data || !linesize || !GraphicsContext::check("gs_stagesurface_map"))
		return false;
	if (stagesurf->mapped)
		return violation("gs_stagesurface_map on a stage surface already mapped");
	// Nothing has been staged yet, so there are no bytes to hand out; this fails without a
	// violation.
	if (!stagesurf->staged)
		return false;
	// From here until the unmap, gs_stage_texture refuses this surface, which keeps the returned
	// pointer valid. Rows are linesize bytes apart, and the caller should step by that value.
	stagesurf->mapped = true;
	*data = stagesurf->bytes.bits();
	*linesize = static_cast<uint32_t>(stagesurf->bytes.bytesPerLine());
	return true;
}

void gs_stagesurface_unmap(gs_stagesurf_t *stagesurf)
{
	if (!stagesurf || !GraphicsContext::check("gs_stagesurface_unmap"))
		return;
	if (!stagesurf->mapped)
		violation("gs_stagesurface_unmap on a stage surface not mapped");
	// The bytes and the staged flag are kept, so the same picture can be mapped again without
	// staging it anew.
	stagesurf->mapped = false;
}
