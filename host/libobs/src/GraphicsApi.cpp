// Graphics calls made inside a draw callback, the render calls of sources and
// of the program output, and the stand-in's control of the graphics thread.

#include "DisplayRegistry.hpp"
#include "GraphicsThread.hpp"
#include "Internal.hpp"
#include "SceneArt.hpp"
#include "SoftwareRenderer.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using standin::detail::SoftwareRenderer;

namespace {

// The renderer of the draw in progress on this thread; outside a draw the call
// has no graphics context to act on, which is reported.
SoftwareRenderer *rendererFor(const char *call)
{
	SoftwareRenderer *renderer = SoftwareRenderer::current();
	if (!renderer)
		standin::detail::DisplayRegistry::instance().violation("[standin] graphics: %s called outside a draw",
								       call);
	return renderer;
}

// How long each source's drawing takes at the least (setSourceDrawMicroseconds).
std::atomic<long> sourceDrawMicroseconds{0};

} // namespace

void gs_viewport_push(void)
{
	if (SoftwareRenderer *renderer = rendererFor("gs_viewport_push"))
		renderer->pushViewport();
}

void gs_viewport_pop(void)
{
	if (SoftwareRenderer *renderer = rendererFor("gs_viewport_pop"))
		renderer->popViewport();
}

void gs_set_viewport(int x, int y, int width, int height)
{
	if (SoftwareRenderer *renderer = rendererFor("gs_set_viewport"))
		renderer->setViewport(x, y, width, height);
}

void gs_get_viewport(struct gs_rect *rect)
{
	SoftwareRenderer *renderer = rendererFor("gs_get_viewport");
	if (renderer && rect)
		*rect = renderer->viewport();
}

void gs_projection_push(void)
{
	if (SoftwareRenderer *renderer = rendererFor("gs_projection_push"))
		renderer->pushProjection();
}

void gs_projection_pop(void)
{
	if (SoftwareRenderer *renderer = rendererFor("gs_projection_pop"))
		renderer->popProjection();
}

void gs_ortho(float left, float right, float top, float bottom, float znear, float zfar)
{
	if (SoftwareRenderer *renderer = rendererFor("gs_ortho"))
		renderer->setOrtho(left, right, top, bottom, znear, zfar);
}

bool gs_get_linear_srgb(void)
{
	SoftwareRenderer *renderer = rendererFor("gs_get_linear_srgb");
	return renderer && renderer->linearSrgb();
}

bool gs_set_linear_srgb(bool linear_srgb)
{
	SoftwareRenderer *renderer = rendererFor("gs_set_linear_srgb");
	return renderer && renderer->setLinearSrgb(linear_srgb);
}

void standin::setSourceDrawMicroseconds(long microseconds)
{
	sourceDrawMicroseconds = std::max(microseconds, 0L);
}

// A source draws its canvas, (0, 0, width, height) in its own coordinates,
// filled with its colour.
void obs_source_video_render(obs_source_t *source)
{
	SoftwareRenderer *renderer = rendererFor("obs_source_video_render");
	if (!renderer || !source)
		return;
	if (const long slow = sourceDrawMicroseconds)
		std::this_thread::sleep_for(std::chrono::microseconds(slow));
	const long held = standin::clientRefCount(source);
	renderer->noteSourceDrawn(obs_source_get_name(source), held, standin::detail::clientSourceRefs() - held);
	renderer->fillRect(static_cast<float>(obs_source_get_width(source)),
			   static_cast<float>(obs_source_get_height(source)), standin::sourceColor(source));
	if (standin::detail::sceneArtEnabled())
		standin::detail::drawSceneArt(*renderer, source, static_cast<float>(obs_source_get_width(source)),
					      static_cast<float>(obs_source_get_height(source)));
	// The caller must hold the source for the whole render: one destroyed before
	// or during it would be a use after free in the real host.
	if (standin::refCount(source) <= 0)
		standin::detail::DisplayRegistry::instance().violation(
			"[standin] graphics: obs_source_video_render on released '%s'", obs_source_get_name(source));
}

// The program output is a texture of the canvas base size, drawn at (0, 0): the
// output source's canvas inside it, transparent where the source does not reach.
void obs_render_main_texture(void)
{
	SoftwareRenderer *renderer = rendererFor("obs_render_main_texture");
	if (!renderer)
		return;
	renderer->noteMainTexture();
	obs_video_info video;
	if (!obs_get_video_info(&video))
		return;
	obs_source_t *output = standin::detail::outputSourceRef();
	if (!output)
		return;
	const uint32_t width = std::min(obs_source_get_width(output), video.base_width);
	const uint32_t height = std::min(obs_source_get_height(output), video.base_height);
	renderer->fillRect(static_cast<float>(width), static_cast<float>(height), standin::sourceColor(output));
	if (standin::detail::sceneArtEnabled())
		standin::detail::drawSceneArt(*renderer, output, static_cast<float>(width), static_cast<float>(height));
	standin::hostRelease(output);
}

namespace standin {

void setGraphicsPaced(bool paced)
{
	detail::GraphicsThread::instance().setPaced(paced);
}

void startGraphics()
{
	detail::GraphicsThread::instance().start();
}

void stopGraphics()
{
	detail::GraphicsThread::instance().stop();
}

bool graphicsRunning()
{
	return detail::GraphicsThread::instance().running();
}

void renderFrame()
{
	detail::DisplayRegistry::instance().renderAll();
}

void waitFrames(int n)
{
	detail::GraphicsThread::instance().waitFrames(n);
}

} // namespace standin
