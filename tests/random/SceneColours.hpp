#pragma once

#include <obs.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// One colour for each scene of a run, by UUID, never given to another: a
// tile's picture then tells which scene was drawn into it. A scene made with
// a fresh colour keeps it; the host's own scenes (a collection's defaults, or
// one loaded from its file) take a fresh one when first seen.
class SceneColours {
public:
	// A colour no scene has had in this run, for a scene about to be made.
	uint32_t fresh();
	// Gives each scene the colour of its UUID (a fresh one for a UUID not seen
	// before), from the next frame on.
	void paint(const std::vector<obs_source_t *> &scenes);

private:
	uint32_t next = 0;
	std::set<uint32_t> handedOut; // fresh colours no scene was seen with yet
	std::map<std::string, uint32_t> byUuid;
};
