/*
 * Fetches the scenes on construction and frees list and references on destruction.
 */
#include "common/SceneList.hpp"

SceneList::SceneList()
{
	obs_frontend_get_scenes(&list);
}

SceneList::~SceneList()
{
	obs_frontend_source_list_free(&list);
}
