#include "RealObs.hpp"

#include <obs.h>
#include <obs-nix-platform.h>

#include <util/bmem.h>

#include <chrono>

#include <dlfcn.h>

RealObs *RealObs::instance = nullptr;

namespace {

// Whichever file the dynamic loader picked for libobs, for the error message.
std::string loadedLibobs()
{
	Dl_info info = {};
	if (dladdr(reinterpret_cast<void *>(&obs_startup), &info) && info.dli_fname)
		return info.dli_fname;
	return "an unknown file";
}

} // namespace

RealObs::~RealObs()
{
	shutdown();
}

long RealObs::shutdown()
{
	if (started) {
		obs_remove_main_render_callback(countFrame, this);
		obs_shutdown();
		started = false;
		instance = nullptr;
	}
	return bnum_allocs();
}

bool RealObs::start(void *x11Display, std::string &error)
{
	// The genuine library, not the stand-in of the build tree.
	if (obs_get_version() >> 24 != VANTELO_REAL_OBS_MAJOR) {
		error = "the libobs loaded from " + loadedLibobs() + " is version " + obs_get_version_string() +
			", not the real libobs " + VANTELO_REAL_OBS_VERSION;
		return false;
	}

	// The platform comes first: obs_startup reads it.
	obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	obs_set_nix_platform_display(x11Display);
	if (!obs_startup("en-US", nullptr, nullptr)) {
		error = "obs_startup failed";
		return false;
	}
	started = true;
	instance = this;

	obs_video_info video = {};
	video.graphics_module = VANTELO_REAL_OBS_OPENGL;
	video.fps_num = 60;
	video.fps_den = 1;
	video.base_width = canvasWidth;
	video.base_height = canvasHeight;
	video.output_width = canvasWidth;
	video.output_height = canvasHeight;
	video.output_format = VIDEO_FORMAT_NV12;
	video.adapter = 0;
	video.gpu_conversion = true;
	video.colorspace = VIDEO_CS_709;
	video.range = VIDEO_RANGE_PARTIAL;
	video.scale_type = OBS_SCALE_BICUBIC;
	const int result = obs_reset_video(&video);
	if (result != OBS_VIDEO_SUCCESS) {
		error = "obs_reset_video with " + std::string(VANTELO_REAL_OBS_OPENGL) + " failed with " +
			std::to_string(result);
		return false;
	}

	obs_queue_task(
		OBS_TASK_GRAPHICS,
		[](void *data) { static_cast<RealObs *>(data)->graphics = std::this_thread::get_id(); }, this, true);
	obs_add_main_render_callback(countFrame, this);
	return true;
}

// The main render callbacks run once per frame on the graphics thread, before
// the displays are drawn.
void RealObs::countFrame(void *data, uint32_t, uint32_t)
{
	auto *self = static_cast<RealObs *>(data);
	{
		std::lock_guard<std::mutex> lock(self->frameMutex);
		++self->frames;
	}
	self->frameDone.notify_all();
}

bool RealObs::waitFrames(int count)
{
	std::unique_lock<std::mutex> lock(frameMutex);
	// The frame under way at the call may have begun before it: one more.
	const uint64_t target = frames + static_cast<uint64_t>(count) + 1;
	return frameDone.wait_for(lock, std::chrono::seconds(10) + std::chrono::milliseconds(100) * count,
				  [&] { return frames >= target; });
}
