#include "preview/OffscreenRenderer.hpp"
#include "preview/PreviewSurface.hpp"

#include <graphics/vec4.h>
#include <util/profiler.h>

#include <QObject>

#include <algorithm>
#include <cstring>

namespace {

using OBSTextureRender = OBSPtr<gs_texrender_t *, gs_texrender_destroy>;
using OBSStageSurface = OBSPtr<gs_stagesurf_t *, gs_stagesurface_destroy>;

// The stage surface's pixels, or a null image when it cannot be mapped.
QImage readStage(gs_stagesurf_t *stage)
{
	uint8_t *data = nullptr;
	uint32_t linesize = 0;
	if (!gs_stagesurface_map(stage, &data, &linesize))
		return QImage();
	const int width = static_cast<int>(gs_stagesurface_get_width(stage));
	const int height = static_cast<int>(gs_stagesurface_get_height(stage));
	QImage image(width, height, QImage::Format_RGBX8888);
	const size_t rowBytes = std::min(static_cast<size_t>(image.bytesPerLine()), static_cast<size_t>(linesize));
	for (int y = 0; y < height; y++)
		memcpy(image.scanLine(y), data + static_cast<size_t>(y) * linesize, rowBytes);
	gs_stagesurface_unmap(stage);
	return image;
}

} // namespace

const char *const OffscreenRenderer::profileName = "vantelo_render_tiles";

struct OffscreenRenderer::Target {
	// Guarded by the renderer's mutex. A null surface has been detached: the
	// next pass frees the target's graphics objects and drops it.
	PreviewSurface *surface = nullptr;
	QSize pixels;
	QImage picture;
	bool fresh = false; // `picture` is waiting for the UI thread

	// Graphics thread only. A picture is staged in one surface while the
	// other, staged a frame earlier, is read: the copy never stalls the frame.
	OBSTextureRender render;
	OBSStageSurface stages[2];
	int staged = -1; // the stage holding last frame's picture, -1 for none
	int next = 0;
	QSize drawnPixels; // of the last draw: a first picture, or one of a new size, is drawn at once
};

OffscreenRenderer &OffscreenRenderer::instance()
{
	static OffscreenRenderer renderer;
	return renderer;
}

/* ---- UI thread ------------------------------------------------------------- */

void OffscreenRenderer::attach(PreviewSurface *surface, QSize pixels)
{
	OffscreenRenderer &renderer = instance();
	{
		std::lock_guard<std::mutex> lock(renderer.mutex);
		auto found = std::find_if(
			renderer.targets.begin(), renderer.targets.end(),
			[surface](const std::shared_ptr<Target> &target) { return target->surface == surface; });
		if (found != renderer.targets.end()) {
			(*found)->pixels = pixels;
		} else {
			auto target = std::make_shared<Target>();
			target->surface = surface;
			target->pixels = pixels;
			renderer.targets.push_back(std::move(target));
		}
	}
	if (!renderer.registered) {
		if (!renderer.courier)
			renderer.courier = new QObject();
		// No pass runs without the callback: the turns start again with it.
		renderer.frameCount = 0;
		obs_add_main_rendered_callback(renderedCallback, &renderer);
		renderer.registered = true;
	}
}

void OffscreenRenderer::detach(PreviewSurface *surface)
{
	OffscreenRenderer &renderer = instance();
	std::lock_guard<std::mutex> lock(renderer.mutex);
	for (const std::shared_ptr<Target> &target : renderer.targets) {
		if (target->surface == surface) {
			target->surface = nullptr;
			target->picture = QImage();
			target->fresh = false;
		}
	}
}

void OffscreenRenderer::removeCallback()
{
	if (!registered)
		return;
	obs_remove_main_rendered_callback(renderedCallback, this);
	registered = false;
}

// The callback stays until a pass has freed every detached target's graphics
// objects; then it goes, unless a surface came back meanwhile.
void OffscreenRenderer::retireIfIdle()
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		retirePosted = false;
		if (!targets.empty())
			return;
	}
	removeCallback();
}

void OffscreenRenderer::shutdown()
{
	OffscreenRenderer &renderer = instance();
	renderer.removeCallback();
	delete renderer.courier; // drops deliveries still queued
	renderer.courier = nullptr;

	std::vector<std::shared_ptr<Target>> left;
	{
		std::lock_guard<std::mutex> lock(renderer.mutex);
		left.swap(renderer.targets);
		renderer.retirePosted = false;
	}
	renderer.lastFrameTime = 0;
	renderer.frameCount = 0;
	if (left.empty())
		return;
	// With no callback left, only here can they be freed in the graphics context.
	obs_enter_graphics();
	left.clear();
	obs_leave_graphics();
}

void OffscreenRenderer::setRefresh(ThumbnailRefresh refresh)
{
	instance().refresh = refresh;
}

void OffscreenRenderer::deliver()
{
	std::vector<std::pair<PreviewSurface *, QImage>> ready;
	{
		std::lock_guard<std::mutex> lock(mutex);
		for (const std::shared_ptr<Target> &target : targets) {
			if (target->fresh && target->surface) {
				ready.emplace_back(target->surface, std::move(target->picture));
			}
			target->fresh = false;
		}
	}
	// Surfaces detach only on this thread, so each one here is alive.
	for (auto &[surface, picture] : ready)
		surface->showPicture(std::move(picture));
}

/* ---- Graphics thread ------------------------------------------------------- */

void OffscreenRenderer::renderedCallback(void *data)
{
	static_cast<OffscreenRenderer *>(data)->renderFrame();
}

void OffscreenRenderer::renderFrame()
{
	// The host calls this once for each of its video mixes; the pictures are
	// drawn once a frame.
	const uint64_t frameTime = obs_get_video_frame_time();
	if (frameTime == lastFrameTime)
		return;
	lastFrameTime = frameTime;

	profile_start(profileName);
	std::vector<std::shared_ptr<Target>> pass;
	{
		std::lock_guard<std::mutex> lock(mutex);
		pass = targets;
	}
	// At a lower rate the targets take turns by their place in the pass, so
	// each frame draws its share of them.
	const auto period = static_cast<uint64_t>(refreshPeriod(refresh, obs_get_frame_interval_ns()));
	const uint64_t turn = frameCount++;
	bool delivered = false;
	std::vector<Target *> finished;
	for (size_t index = 0; index < pass.size(); ++index) {
		const std::shared_ptr<Target> &target = pass[index];
		// What the UI thread asked for, and a reference to the scene when it is
		// this target's turn, in one look; the reference is released after the
		// drawing, outside the lock.
		bool attached;
		bool draw = false;
		QSize pixels;
		bool program = false;
		OBSSourceAutoRelease source;
		{
			std::lock_guard<std::mutex> lock(mutex);
			attached = target->surface != nullptr;
			if (attached) {
				pixels = target->pixels;
				draw = target->drawnPixels != pixels || (turn + index) % period == 0;
				if (draw)
					source = target->surface->drawnSource(program);
			}
		}
		if (!attached) {
			target->render = nullptr;
			target->stages[0] = nullptr;
			target->stages[1] = nullptr;
			finished.push_back(target.get());
			continue;
		}
		if (target->staged >= 0) {
			QImage picture = readStage(target->stages[target->staged]);
			target->staged = -1;
			std::lock_guard<std::mutex> lock(mutex);
			if (target->surface && !picture.isNull()) {
				target->picture = std::move(picture);
				delivered = delivered || !target->fresh;
				target->fresh = true;
			}
		}
		if (draw)
			renderTarget(*target, source, program, pixels);
	}

	bool post = false;
	bool retire = false;
	{
		std::lock_guard<std::mutex> lock(mutex);
		targets.erase(std::remove_if(targets.begin(), targets.end(),
					     [&finished](const std::shared_ptr<Target> &target) {
						     return std::find(finished.begin(), finished.end(), target.get()) !=
							    finished.end();
					     }),
			      targets.end());
		post = delivered;
		retire = targets.empty() && !retirePosted;
		retirePosted = retirePosted || retire;
	}
	// The courier lives as long as this callback is registered. The calls
	// capture nothing: the UI thread finds the renderer itself, and nothing
	// written here is read there but through the renderer's lock.
	if (post)
		QMetaObject::invokeMethod(
			courier, [] { instance().deliver(); }, Qt::QueuedConnection);
	if (retire)
		QMetaObject::invokeMethod(
			courier, [] { instance().retireIfIdle(); }, Qt::QueuedConnection);
	profile_end(profileName);
}

// Draws the source (or the program output) into the target's texture at
// `pixels` and stages it, to be read back in the next pass.
void OffscreenRenderer::renderTarget(Target &target, obs_source_t *source, bool program, QSize pixels)
{
	if (pixels.isEmpty())
		return;
	const auto cx = static_cast<uint32_t>(pixels.width());
	const auto cy = static_cast<uint32_t>(pixels.height());

	if (!target.render)
		target.render = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_texrender_reset(target.render);
	if (!gs_texrender_begin(target.render, cx, cy))
		return;
	vec4 background;
	vec4_from_rgba(&background, PreviewSurface::backgroundColor);
	gs_clear(GS_CLEAR_COLOR, &background, 0.0f, 0);
	if (source)
		PreviewSurface::drawFitted(source, program, cx, cy);
	gs_texrender_end(target.render);

	OBSStageSurface &stage = target.stages[target.next];
	if (!stage || gs_stagesurface_get_width(stage) != cx || gs_stagesurface_get_height(stage) != cy)
		stage = gs_stagesurface_create(cx, cy, GS_RGBA);
	if (!stage)
		return;
	gs_stage_texture(stage, gs_texrender_get_texture(target.render));
	target.staged = target.next;
	target.next ^= 1;
	target.drawnPixels = pixels;
}
