#pragma once

#include <obs-frontend-api.h>

#include <cstddef>

// The scenes of the current collection in the host's order, each a strong
// reference held until the list goes out of scope.
class SceneList {
public:
	SceneList();
	~SceneList();
	SceneList(const SceneList &) = delete;
	SceneList &operator=(const SceneList &) = delete;

	size_t size() const { return list.sources.num; }
	obs_source_t *const *begin() const { return list.sources.array; }
	obs_source_t *const *end() const { return list.sources.array + list.sources.num; }

private:
	obs_frontend_source_list list = {};
};
