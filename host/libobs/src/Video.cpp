// Video settings and the program output channels.
#include "Internal.hpp"

#include <standin/ObsStandin.hpp>

#include <atomic>
#include <mutex>

namespace {

std::atomic<uint32_t> baseWidth{1920};
std::atomic<uint32_t> baseHeight{1080};
std::atomic<bool> videoInfoFails{false};

std::mutex outputMutex;
// Guarded by outputMutex. Each slot is null or holds a host reference, given up when the channel
// is set again.
obs_source_t *outputs[MAX_CHANNELS] = {};

} // namespace

namespace standin {

void setVideoSize(uint32_t width, uint32_t height)
{
	baseWidth = width;
	baseHeight = height;
}

void setVideoInfoFails(bool fails)
{
	videoInfoFails = fails;
}

} // namespace standin

namespace standin::detail {

obs_source_t *outputSourceRef()
{
	// The reference is taken under the lock, so a channel change on another thread cannot release
	// the source in between.
	std::lock_guard<std::mutex> lock(outputMutex);
	return standin::hostRef(outputs[0]);
}

} // namespace standin::detail

bool obs_get_video_info(struct obs_video_info *ovi)
{
	// On failure the caller's struct is left untouched.
	if (!ovi || videoInfoFails)
		return false;
	*ovi = {};
	ovi->graphics_module = "libobs-opengl";
	ovi->fps_num = 60;
	ovi->fps_den = 1;
	ovi->base_width = baseWidth;
	ovi->base_height = baseHeight;
	// The output is never scaled: its size equals the base size, 1920x1080 until setVideoSize
	// changes it.
	ovi->output_width = baseWidth;
	ovi->output_height = baseHeight;
	ovi->output_format = VIDEO_FORMAT_NV12;
	ovi->gpu_conversion = true;
	ovi->colorspace = VIDEO_CS_709;
	ovi->range = VIDEO_RANGE_PARTIAL;
	ovi->scale_type = OBS_SCALE_BICUBIC;
	return true;
}

// The channel keeps a host reference to its source, as libobs does.
void obs_set_output_source(uint32_t channel, obs_source_t *source)
{
	if (channel >= MAX_CHANNELS)
		return;
	// The new reference is taken before the old one is released, so setting the same source again
	// never drops its last reference.
	obs_source_t *added = standin::hostRef(source);
	obs_source_t *previous;
	{
		std::lock_guard<std::mutex> lock(outputMutex);
		previous = outputs[channel];
		outputs[channel] = added;
	}
	// Released outside the lock, so whatever the release sets off may use the channels again.
	standin::hostRelease(previous);
}

// The caller owns the returned reference and must release it.
obs_source_t *obs_get_output_source(uint32_t channel)
{
	if (channel >= MAX_CHANNELS)
		return nullptr;
	std::lock_guard<std::mutex> lock(outputMutex);
	return standin::clientRef(outputs[channel]);
}
