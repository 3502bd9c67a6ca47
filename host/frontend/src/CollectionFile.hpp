#pragma once

// Scene collections on disk: one JSON file per collection under
// <configDir>/scenes, holding the scenes in host order (each with its private
// settings), the program scene and the modules' save data exactly as the save
// callbacks left it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin::frontend {

struct SceneRecord {
	std::string name;
	std::string uuid;
	uint32_t color = 0;
	uint32_t width = 1920;
	uint32_t height = 1080;
	std::string privateSettings; // JSON text; empty: none saved
};

struct CollectionData {
	std::string name;
	// Unset: the file names no scenes, so the host's default scenes are created.
	std::optional<std::vector<SceneRecord>> scenes;
	std::string programUuid;
	std::string programName;        // used when no scene has the UUID
	std::string modulesJson = "{}"; // the save callbacks' object, as JSON text
};

class CollectionFile {
public:
	explicit CollectionFile(std::string configDir);

	std::string path(const std::string &collection) const;
	// Names of the collections that have a file, sorted.
	std::vector<std::string> names() const;
	// Null when the collection has no file or the file cannot be read.
	std::optional<CollectionData> read(const std::string &collection) const;
	bool write(const CollectionData &data) const;

	// The value under `key` in the file's module data, as compact JSON text; empty if none.
	std::string moduleValue(const std::string &collection, const std::string &key) const;
	// Sets `key` of the file's module data to the JSON text (creating the file when needed).
	bool setModuleValue(const std::string &collection, const std::string &key, const std::string &json) const;

private:
	std::string directory;
};

} // namespace standin::frontend
