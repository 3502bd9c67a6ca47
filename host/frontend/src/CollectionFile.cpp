#include "CollectionFile.hpp"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace standin::frontend {

namespace {

QString qs(const std::string &text)
{
	return QString::fromStdString(text);
}

// A file name that keeps the collection's name readable and safe.
QString fileName(const std::string &collection)
{
	QString name = qs(collection);
	for (QChar &c : name) {
		if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u' ')
			c = u'_';
	}
	return name + QStringLiteral(".json");
}

QJsonObject sceneToJson(const SceneRecord &scene)
{
	return QJsonObject{{"name", qs(scene.name)},
			   {"uuid", qs(scene.uuid)},
			   {"color", qint64(scene.color)},
			   {"width", qint64(scene.width)},
			   {"height", qint64(scene.height)}};
}

SceneRecord sceneFromJson(const QJsonObject &object)
{
	SceneRecord scene;
	scene.name = object.value("name").toString().toStdString();
	scene.uuid = object.value("uuid").toString().toStdString();
	scene.color = uint32_t(object.value("color").toInteger());
	scene.width = uint32_t(object.value("width").toInteger(1920));
	scene.height = uint32_t(object.value("height").toInteger(1080));
	return scene;
}

std::optional<QJsonObject> readObject(const QString &path)
{
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly))
		return std::nullopt;
	QJsonParseError error{};
	QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
	if (error.error != QJsonParseError::NoError || !document.isObject())
		return std::nullopt;
	return document.object();
}

bool writeObject(const QString &path, const QJsonObject &object)
{
	QDir().mkpath(QFileInfo(path).absolutePath());
	QSaveFile file(path);
	if (!file.open(QIODevice::WriteOnly))
		return false;
	file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
	return file.commit();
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
	for (const QString &entry : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
		std::optional<QJsonObject> object = readObject(folder.filePath(entry));
		const QString name = object ? object->value("name").toString() : QString();
		if (!name.isEmpty())
			result.push_back(name.toStdString());
	}
	std::sort(result.begin(), result.end());
	return result;
}

std::optional<CollectionData> CollectionFile::read(const std::string &collection) const
{
	std::optional<QJsonObject> object = readObject(qs(path(collection)));
	if (!object)
		return std::nullopt;

	CollectionData data;
	data.name = collection;
	if (object->contains("scenes")) {
		std::vector<SceneRecord> scenes;
		for (const QJsonValue &value : object->value("scenes").toArray())
			scenes.push_back(sceneFromJson(value.toObject()));
		data.scenes = std::move(scenes);
	}
	data.programUuid = object->value("current_program_scene_uuid").toString().toStdString();
	data.programName = object->value("current_program_scene").toString().toStdString();
	data.modulesJson =
		QJsonDocument(object->value("modules").toObject()).toJson(QJsonDocument::Compact).toStdString();
	return data;
}

bool CollectionFile::write(const CollectionData &data) const
{
	QJsonObject object;
	object["name"] = qs(data.name);
	if (data.scenes) {
		QJsonArray scenes;
		for (const SceneRecord &scene : *data.scenes)
			scenes.append(sceneToJson(scene));
		object["scenes"] = scenes;
	}
	object["current_program_scene_uuid"] = qs(data.programUuid);
	object["current_program_scene"] = qs(data.programName);
	object["modules"] = QJsonDocument::fromJson(QByteArray::fromStdString(data.modulesJson)).object();
	return writeObject(qs(path(data.name)), object);
}

std::string CollectionFile::moduleValue(const std::string &collection, const std::string &key) const
{
	std::optional<QJsonObject> object = readObject(qs(path(collection)));
	if (!object)
		return {};
	QJsonValue value = object->value("modules").toObject().value(qs(key));
	if (value.isObject())
		return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
	if (value.isArray())
		return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
	return {};
}

bool CollectionFile::setModuleValue(const std::string &collection, const std::string &key,
				    const std::string &json) const
{
	QString filePath = qs(path(collection));
	QJsonObject object = readObject(filePath).value_or(QJsonObject{{"name", qs(collection)}});
	QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
	QJsonObject modules = object.value("modules").toObject();
	if (document.isArray())
		modules[qs(key)] = document.array();
	else
		modules[qs(key)] = document.object();
	object["modules"] = modules;
	return writeObject(filePath, object);
}

} // namespace standin::frontend
