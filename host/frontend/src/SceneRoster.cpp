/*
 * Keeps the scenes in host order in one list that owns a host reference to each. Creating a scene
 * appends its reference, taking one hands that reference to the caller, and clearing releases what
 * is left. The program and preview pointers borrow from the list, so they are reset whenever their
 * scene leaves it. Lookups scan the list from the front, and the first match wins.
 */
#include "SceneRoster.hpp"

#include <standin/ObsStandin.hpp>

#include <obs.hpp>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace standin::frontend {

SceneRoster::~SceneRoster()
{
	// Releases the scenes without marking them removed, so no "source_remove" goes out.
	clear(false);
}

int SceneRoster::indexOf(const obs_source_t *scene) const
{
	auto it = std::find(list.begin(), list.end(), scene);
	return it == list.end() ? -1 : int(it - list.begin());
}

obs_source_t *SceneRoster::byName(const std::string &name) const
{
	for (obs_source_t *scene : list) {
		const char *sceneName = obs_source_get_name(scene);
		if (sceneName && name == sceneName)
			return scene;
	}
	return nullptr;
}

obs_source_t *SceneRoster::byUuid(const std::string &uuid) const
{
	for (obs_source_t *scene : list) {
		const char *sceneUuid = obs_source_get_uuid(scene);
		if (sceneUuid && uuid == sceneUuid)
			return scene;
	}
	return nullptr;
}

obs_source_t *SceneRoster::create(const SceneRecord &record)
{
	// A colour of 0 means none was recorded, so the palette supplies one.
	uint32_t color = record.color ? record.color : nextColor();
	obs_source_t *scene = nullptr;
	// A UUID already in the roster is not reused; the scene then gets a fresh one.
	if (!record.uuid.empty() && !byUuid(record.uuid))
		scene = createSceneWithUuid(record.uuid.c_str(), record.name.c_str(), record.width, record.height,
					    color);
	if (!scene)
		scene = createScene(record.name.c_str(), record.width, record.height, color);
	if (!scene)
		return nullptr;
	if (!record.privateSettings.empty()) {
		OBSDataAutoRelease privateSettings = obs_data_create_from_json(record.privateSettings.c_str());
		// The source takes its own reference on the settings, so the local one can go at the end
		// of the block.
		setPrivateSettings(scene, privateSettings);
	}
	list.push_back(scene);
	return scene;
}

obs_source_t *SceneRoster::take(obs_source_t *scene)
{
	int index = indexOf(scene);
	if (index < 0)
		return nullptr;
	// The reference is not released here: it passes to the caller.
	list.erase(list.begin() + index);
	if (program == scene)
		program = nullptr;
	if (preview == scene)
		preview = nullptr;
	return scene;
}

void SceneRoster::move(int from, int to)
{
	if (from < 0 || to < 0 || from >= size() || to >= size() || from == to)
		return;
	obs_source_t *scene = list[from];
	list.erase(list.begin() + from);
	// The target index counts after the erase: moving 0 to 2 in A, B, C gives B, C, A.
	list.insert(list.begin() + to, scene);
}

bool SceneRoster::reorder(const std::vector<std::string> &uuids)
{
	if (uuids.size() != list.size())
		return false;
	// Each scene by its UUID, taken out once it is placed, so that a UUID named twice is refused.
	std::unordered_map<std::string, obs_source_t *> unplaced;
	unplaced.reserve(list.size());
	for (obs_source_t *scene : list) {
		if (const char *uuid = obs_source_get_uuid(scene))
			unplaced.emplace(uuid, scene);
	}
	std::vector<obs_source_t *> ordered;
	ordered.reserve(list.size());
	for (const std::string &uuid : uuids) {
		const auto found = unplaced.find(uuid);
		if (found == unplaced.end())
			return false;
		ordered.push_back(found->second);
		unplaced.erase(found);
	}
	// Equal sizes and one use per UUID make this a full permutation; until here the list is
	// untouched.
	list.swap(ordered);
	return true;
}

void SceneRoster::clear(bool removed)
{
	program = nullptr;
	preview = nullptr;
	std::vector<obs_source_t *> old;
	// Emptied before the loop, so handlers of "source_remove" find no scenes here.
	old.swap(list);
	for (obs_source_t *scene : old) {
		if (removed)
			removeSource(scene);
		hostRelease(scene);
	}
}

std::vector<SceneRecord> SceneRoster::records() const
{
	std::vector<SceneRecord> result;
	for (obs_source_t *scene : list) {
		SceneRecord record;
		const char *name = obs_source_get_name(scene);
		const char *uuid = obs_source_get_uuid(scene);
		record.name = name ? name : "";
		record.uuid = uuid ? uuid : "";
		record.color = sourceColor(scene);
		record.width = obs_source_get_width(scene);
		record.height = obs_source_get_height(scene);
		OBSDataAutoRelease privateSettings = obs_source_get_private_settings(scene);
		const char *json = obs_data_get_json(privateSettings);
		// Copied because the text belongs to the settings object.
		record.privateSettings = json ? json : "";
		result.push_back(record);
	}
	return result;
}

std::string SceneRoster::uniqueName(const std::string &base) const
{
	std::string name = base;
	// With "Scene" and "Scene 2" taken, this gives "Scene 3".
	for (int n = 2; byName(name); ++n)
		name = base + " " + std::to_string(n);
	return name;
}

uint32_t SceneRoster::nextColor() const
{
	static const std::array<uint32_t, 8> palette{0xff2e86de, 0xffe67e22, 0xff27ae60, 0xff8e44ad,
						     0xffc0392b, 0xff16a085, 0xfff1c40f, 0xff7f8c8d};
	// The ninth scene, at list size 8, starts again at the first colour.
	return palette[list.size() % palette.size()];
}

} // namespace standin::frontend
