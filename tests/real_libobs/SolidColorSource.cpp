/*
 * Defines a libobs source type that paints one flat colour, and the wrapper that creates a source
 * of it. The colour travels through the settings into a Counters object, which create() allocates
 * and libobs hands back to render() and destroy(). The wrapper reads the same object, so its
 * counts are those of the drawing code; they are atomic because drawing and reading can happen on
 * different threads.
 */
#include "SolidColorSource.hpp"

#include "RealObs.hpp"

#include <graphics/vec4.h>

namespace {

constexpr const char *typeId = "vantelo_test_solid_colour";
constexpr uint32_t width = 1920;
constexpr uint32_t height = 1080;

using Counters = SolidColorSource::Counters;

void *create(obs_data_t *settings, obs_source_t *)
{
	auto *counters = new Counters;
	counters->rgba = static_cast<uint32_t>(obs_data_get_int(settings, "rgba"));
	return counters;
}

void destroy(void *data)
{
	delete static_cast<Counters *>(data);
}

uint32_t getWidth(void *)
{
	return width;
}

uint32_t getHeight(void *)
{
	return height;
}

void render(void *data, gs_effect_t *)
{
	auto *counters = static_cast<Counters *>(data);
	// The host's own word and the thread it ran its graphics task on.
	if (!obs_in_task_thread(OBS_TASK_GRAPHICS) ||
	    std::this_thread::get_id() != RealObs::current()->graphicsThread())
		++counters->offGraphicsThread;
	++counters->renders;

	gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
	vec4 colour;
	vec4_from_rgba(&colour, counters->rgba);
	gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &colour);
	// The loop runs the draw once per pass of the technique. With no texture to take a size from,
	// the sprite gets its size from the two constants.
	while (gs_effect_loop(solid, "Solid"))
		gs_draw_sprite(nullptr, 0, width, height);
}

obs_source_info makeInfo()
{
	obs_source_info info = {};
	info.id = typeId;
	info.type = OBS_SOURCE_TYPE_INPUT;
	// It draws with an effect of its own, not inside the default one.
	info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_CUSTOM_DRAW;
	info.get_name = [](void *) { return "Solid colour (test)"; };
	info.create = create;
	info.destroy = destroy;
	info.get_width = getWidth;
	info.get_height = getHeight;
	info.video_render = render;
	return info;
}

// The effect's colour is in the host's byte order, red in the lowest byte.
uint32_t rgbaOf(uint32_t rgb)
{
	// Swaps the red and blue bytes and sets alpha to opaque: 0x112233 becomes 0xff332211.
	return 0xff000000u | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
}

} // namespace

void SolidColorSource::registerType()
{
	static const obs_source_info info = makeInfo();
	obs_register_source(&info);
}

SolidColorSource::SolidColorSource(const char *name, uint32_t rgb) : colour(rgb)
{
	obs_data_t *settings = obs_data_create();
	obs_data_set_int(settings, "rgba", rgbaOf(rgb));
	handle = obs_source_create(typeId, name, settings, nullptr);
	obs_data_release(settings);
	// Without a source the counters stay null, and both count getters return 0.
	if (handle)
		counters = static_cast<Counters *>(obs_obj_get_data(handle));
}

SolidColorSource::~SolidColorSource()
{
	// Releases the reference only; the counters belong to the source and are freed in destroy(),
	// so they must not be deleted here.
	obs_source_release(handle);
}

uint64_t SolidColorSource::renders() const
{
	return counters ? counters->renders.load() : 0;
}

uint64_t SolidColorSource::rendersOffGraphicsThread() const
{
	return counters ? counters->offGraphicsThread.load() : 0;
}
