/*
 * Owns the reference from entry on, so setting a rejected source to null also releases it.
 */
#include "SceneLookup.hpp"

OBSSourceAutoRelease keepLiveScene(obs_source_t *source)
{
	OBSSourceAutoRelease scene = source;
	if (scene && (obs_source_removed(scene) || !obs_source_is_scene(scene)))
		scene = nullptr;
	return scene;
}

OBSSourceAutoRelease findLiveScene(const QString &uuid)
{
	return keepLiveScene(obs_get_source_by_uuid(uuid.toUtf8().constData()));
}
