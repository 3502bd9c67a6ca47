#pragma once

// The scenes of the current collection in host order, each held by a host
// reference, with the program and preview scenes among them.

#include "CollectionFile.hpp"

#include <obs.h>

#include <string>
#include <vector>

namespace standin::frontend {

class SceneRoster {
public:
	SceneRoster() = default;
	~SceneRoster();
	SceneRoster(const SceneRoster &) = delete;
	SceneRoster &operator=(const SceneRoster &) = delete;

	const std::vector<obs_source_t *> &scenes() const { return list; }
	int size() const { return int(list.size()); }
	int indexOf(const obs_source_t *scene) const; // -1 if not in the roster
	obs_source_t *byName(const std::string &name) const;
	obs_source_t *byUuid(const std::string &uuid) const;

	// Creates the scene (keeping the record's UUID when the stand-in can) and appends it.
	obs_source_t *create(const SceneRecord &record);
	// Takes the scene out of the roster and returns the host's reference to it.
	obs_source_t *take(obs_source_t *scene);
	void move(int from, int to);
	// Puts the scenes in the order of `uuids` when they name every scene of the
	// roster once; otherwise changes nothing and returns false.
	bool reorder(const std::vector<std::string> &uuids);
	// Releases every scene; removed marks them removed first, as a collection cleanup does.
	void clear(bool removed);

	obs_source_t *program = nullptr; // borrowed from the roster
	obs_source_t *preview = nullptr; // borrowed from the roster; null outside studio mode

	std::vector<SceneRecord> records() const;
	// A name no scene has yet: base, or base followed by " 2", " 3", ...
	std::string uniqueName(const std::string &base) const;
	// The colour of the next new scene, from a small palette.
	uint32_t nextColor() const;

private:
	std::vector<obs_source_t *> list;
};

} // namespace standin::frontend
