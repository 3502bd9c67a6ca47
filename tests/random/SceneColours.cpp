#include "SceneColours.hpp"

#include <standin/ObsStandin.hpp>

namespace {

// The offscreen pictures' background, which a scene never takes.
constexpr uint32_t background = 0xff181818;

} // namespace

uint32_t SceneColours::fresh()
{
	for (;;) {
		// An odd factor modulo 2^24 gives each number its own colour, and
		// neighbouring numbers colours far apart.
		const uint32_t colour = 0xff000000u | ((++next * 0x9e3779u + 0x3c6ef3u) & 0xffffffu);
		if (colour != background) {
			handedOut.insert(colour);
			return colour;
		}
	}
}

void SceneColours::paint(const std::vector<obs_source_t *> &scenes)
{
	for (obs_source_t *scene : scenes) {
		const std::string uuid = obs_source_get_uuid(scene);
		auto found = byUuid.find(uuid);
		if (found == byUuid.end()) {
			const bool madeWithIt = handedOut.erase(standin::sourceColor(scene)) > 0;
			found = byUuid.emplace(uuid, madeWithIt ? standin::sourceColor(scene) : fresh()).first;
			handedOut.erase(found->second);
		}
		if (standin::sourceColor(scene) != found->second)
			standin::setSourceColor(scene, found->second);
	}
}
