/*
 * Converts scene collections between records and libobs JSON data, and edits single module values
 * in a stored file. No parsed data is kept between calls, so a read starts again from disk. Reads
 * go through readFile() and writes through writeFile(), which apply the backup and temporary
 * extensions. write() builds the whole file anew, while setModuleValue() reads the file, changes
 * one key and writes it back, so the later of the two decides what the module data holds.
 */
#include "CollectionFile.hpp"

#include <obs.hpp>

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace standin::frontend {

namespace {

// The host keeps a backup of each collection file and writes through a
// temporary file.
const char *const backupExtension = "bak";
const char *const temporaryExtension = "tmp";

QString qs(const std::string &text)
{
	return QString::fromStdString(text);
}

std::string text(obs_data_t *data, const char *name)
{
	// The returned text belongs to the data object, so it is copied here, before the object can be
	// released.
	const char *value = obs_data_get_string(data, name);
	return value ? value : "";
}

// A file name that keeps the collection's name readable and safe.
QString fileName(const std::string &collection)
{
	QString name = qs(collection);
	for (QChar &c : name) {
		// Path separators and other punctuation become underscores, so the name cannot lead out of
		// the folder: "Live: A/B" gives "Live_ A_B.json".
		if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u' ')
			c = u'_';
	}
	return name + QStringLiteral(".json");
}

OBSDataAutoRelease sceneToData(const SceneRecord &scene)
{
	OBSDataAutoRelease data = obs_data_create();
	obs_data_set_string(data, "name", scene.name.c_str());
	obs_data_set_string(data, "uuid", scene.uuid.c_str());
	obs_data_set_int(data, "color", scene.color);
	obs_data_set_int(data, "width", scene.width);
	obs_data_set_int(data, "height", scene.height);
	// Without settings the key is left out, and sceneFromData() turns the missing key back into an
	// empty string.
	if (!scene.privateSettings.empty()) {
		OBSDataAutoRelease privateSettings = obs_data_create_from_json(scene.privateSettings.c_str());
		obs_data_set_obj(data, "private_settings", privateSettings);
	}
	return data;
}

SceneRecord sceneFromData(obs_data_t *data)
{
	// Defaults must be set before the reads below; a scene saved without a size then comes out as
	// 1920 by 1080 instead of 0 by 0.
	obs_data_set_default_int(data, "width", 1920);
	obs_data_set_default_int(data, "height", 1080);
	SceneRecord scene;
	scene.name = text(data, "name");
	scene.uuid = text(data, "uuid");
	// libobs integers are 64 bits wide, so a colour such as 0xFF00FF00 is stored as the positive
	// number 4278255360 and the cast restores it exactly.
	scene.color = uint32_t(obs_data_get_int(data, "color"));
	scene.width = uint32_t(obs_data_get_int(data, "width"));
	scene.height = uint32_t(obs_data_get_int(data, "height"));
	OBSDataAutoRelease privateSettings = obs_data_get_obj(data, "private_settings");
	const char *json = privateSettings ? obs_data_get_json(privateSettings) : nullptr;
	scene.privateSettings = json ? json : "";
	return scene;
}

// The collection file as the host reads it: the backup when the file cannot be read.
OBSDataAutoRelease readFile(const std::string &path)
{
	return obs_data_create_from_json_file_safe(path.c_str(), backupExtension);
}

bool writeFile(const std::string &path, obs_data_t *data)
{
	// The save does not create folders, and "scenes" need not exist before the first write.
	QDir().mkpath(QFileInfo(qs(path)).absolutePath());
	return obs_data_save_json_pretty_safe(data, path.c_str(), temporaryExtension, backupExtension);
}

} // namespace

CollectionFile::CollectionFile(std::string configDir) : directory(std::move(configDir)) {}

std::string CollectionFile::path(const std::string &collection) const
{
	return QDir(qs(directory)).filePath(QStringLiteral("scenes/") + fileName(collection)).toStdString();
}

std::vector<std::string> CollectionFile::names() const
{
	std::vector<std::string> result;
	const QDir folder(QDir(qs(directory)).filePath(QStringLiteral("scenes")));
	// The pattern matches the end of the file name, so the ".bak" and ".tmp" copies are not listed
	// as collections.
	for (const QString &entry : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
		OBSDataAutoRelease file = readFile(folder.filePath(entry).toStdString());
		// The name comes from inside the file because fileName() may have replaced characters:
		// "A/B" is stored in "A_B.json" but must be listed as "A/B".
		const char *name = file ? obs_data_get_string(file, "name") : nullptr;
		if (name && *name)
			result.push_back(name);
	}
	// The folder listing is ordered by file name, which can differ from the order of the stored
	// names.
	std::sort(result.begin(), result.end());
	return result;
}

std::optional<CollectionData> CollectionFile::read(const std::string &collection) const
{
	OBSDataAutoRelease file = readFile(path(collection));
	if (!file)
		return std::nullopt;

	CollectionData data;
	data.name = collection;
	// A missing key leaves the scenes unset, which makes the host create its default scenes; an
	// empty array gives an empty list, and no scenes are created.
	if (obs_data_has_user_value(file, "scenes")) {
		std::vector<SceneRecord> scenes;
		OBSDataArrayAutoRelease list = obs_data_get_array(file, "scenes");
		for (size_t i = 0; i < obs_data_array_count(list); ++i) {
			OBSDataAutoRelease item = obs_data_array_item(list, i);
			scenes.push_back(sceneFromData(item));
		}
		data.scenes = std::move(scenes);
	}
	data.programUuid = text(file, "current_program_scene_uuid");
	data.programName = text(file, "current_program_scene");
	OBSDataAutoRelease modules = obs_data_get_obj(file, "modules");
	const char *json = modules ? obs_data_get_json(modules) : nullptr;
	// The JSON text is owned by the modules object, so it is copied while that object is still
	// held.
	data.modulesJson = json && *json ? json : "{}";
	return data;
}

bool CollectionFile::write(const CollectionData &data) const
{
	OBSDataAutoRelease file = obs_data_create();
	obs_data_set_string(file, "name", data.name.c_str());
	if (data.scenes) {
		OBSDataArrayAutoRelease scenes = obs_data_array_create();
		for (const SceneRecord &scene : *data.scenes)
			obs_data_array_push_back(scenes, sceneToData(scene));
		obs_data_set_array(file, "scenes", scenes);
	}
	obs_data_set_string(file, "current_program_scene_uuid", data.programUuid.c_str());
	obs_data_set_string(file, "current_program_scene", data.programName.c_str());
	// Text that does not parse gives null; an empty object then takes its place, so the file still
	// gets a "modules" key.
	OBSDataAutoRelease modules = obs_data_create_from_json(data.modulesJson.c_str());
	if (!modules)
		modules = obs_data_create();
	obs_data_set_obj(file, "modules", modules);
	return writeFile(path(data.name), file);
}

std::string CollectionFile::moduleValue(const std::string &collection, const std::string &key) const
{
	OBSDataAutoRelease file = readFile(path(collection));
	OBSDataAutoRelease modules = obs_data_get_obj(file, "modules");
	OBSDataAutoRelease value = obs_data_get_obj(modules, key.c_str());
	// Only an object counts as a value here; a plain number or string under the key reads as
	// empty.
	const char *json = value ? obs_data_get_json(value) : nullptr;
	return json ? json : "";
}

bool CollectionFile::setModuleValue(const std::string &collection, const std::string &key,
				    const std::string &json) const
{
	// Parsed before the file is touched, so bad text leaves the file as it was.
	OBSDataAutoRelease value = obs_data_create_from_json(json.c_str());
	if (!value) {
		blog(LOG_WARNING,
		     "[standin] module data for '%s' is not a JSON object; the collection file is unchanged",
		     key.c_str());
		return false;
	}
	const std::string filePath = path(collection);
	OBSDataAutoRelease file = readFile(filePath);
	// A file created here has no "scenes" key, so loading that collection later still brings up
	// the default scenes.
	if (!file) {
		file = obs_data_create();
		obs_data_set_string(file, "name", collection.c_str());
	}
	OBSDataAutoRelease modules = obs_data_get_obj(file, "modules");
	if (!modules) {
		modules = obs_data_create();
		// The file holds a reference to this same object, not a copy, so the key set below is
		// saved with it.
		obs_data_set_obj(file, "modules", modules);
	}
	obs_data_set_obj(modules, key.c_str(), value);
	return writeFile(filePath, file);
}

} // namespace standin::frontend
