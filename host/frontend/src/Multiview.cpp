#include "Multiview.hpp"

#include <obs.hpp>

namespace standin::frontend {

namespace {

// The scene tiles of the host's default layout (eight scenes above or below program and preview).
constexpr size_t layoutTiles = 8;

bool shownInMultiview(obs_source_t *scene)
{
	OBSDataAutoRelease settings = obs_source_get_private_settings(scene);
	obs_data_set_default_bool(settings, "show_in_multiview", true);
	return obs_data_get_bool(settings, "show_in_multiview");
}

} // namespace

void Multiview::refresh(const std::vector<obs_source_t *> &scenes)
{
	++count;
	names.clear();
	for (obs_source_t *scene : scenes) {
		if (names.size() == layoutTiles)
			break;
		if (shownInMultiview(scene))
			names.push_back(obs_source_get_name(scene));
	}
}

} // namespace standin::frontend
