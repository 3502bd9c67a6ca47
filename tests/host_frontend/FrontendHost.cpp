#include "FrontendHost.hpp"

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMetaObject>

#include <util/base.h>

standin::HostOptions FrontendHost::hostOptions()
{
	standin::HostOptions options = HostFixture::hostOptions();
	options.modulePath.clear();
	options.moduleDataPath.clear();
	options.startGraphics = false;
	// The member is looked up when the window is built, not when the options are made, so a test
	// may set it up to the start. Calling an empty std::function would throw, hence the check. The
	// lambda holds this, so the fixture must outlive the options' use.
	options.shapeWindow = [this](QMainWindow *window) {
		if (shape)
			shape(window);
	};
	return options;
}

std::string FrontendHost::collectionFile()
{
	return host().collectionFile(host().currentCollection());
}

CallbackRecorder::CallbackRecorder(std::string name_) : name(std::move(name_)) {}

// The frontend keeps this object's address as callback data, so a running host must drop it before
// the memory goes. With no host running, the frontend is not called.
CallbackRecorder::~CallbackRecorder()
{
	standin::Host *host = standin::Host::current();
	if (host && host->running())
		unregisterBoth();
}

void CallbackRecorder::registerBoth()
{
	// Function and data pointer together identify a registration. Recorders share the functions
	// and differ in the data, so removal has to pass the same pair.
	obs_frontend_add_event_callback(&CallbackRecorder::onEvent, this);
	obs_frontend_add_save_callback(&CallbackRecorder::onSave, this);
}

void CallbackRecorder::unregisterBoth()
{
	obs_frontend_remove_event_callback(&CallbackRecorder::onEvent, this);
	obs_frontend_remove_save_callback(&CallbackRecorder::onSave, this);
}

void CallbackRecorder::onEvent(obs_frontend_event event, void *data)
{
	auto *self = static_cast<CallbackRecorder *>(data);
	// Recording comes before the hook, so whatever the hook sets off is logged after the entry
	// that caused it.
	self->record("event " + eventName(event));
	if (self->eventHook)
		self->eventHook(event);
}

void CallbackRecorder::onSave(obs_data_t *saveData, bool saving, void *data)
{
	auto *self = static_cast<CallbackRecorder *>(data);
	self->record(saving ? "save true" : "save false");
	if (self->saveHook)
		self->saveHook(saveData, saving);
}

void CallbackRecorder::record(const std::string &entry)
{
	// The name is joined without a separator; a recorder called "A " with its trailing space gives
	// "A save true".
	entries.push_back(name + entry);
	blog(LOG_INFO, "[recorder] %s", entries.back().c_str());
}

std::vector<std::string> logWith(const std::vector<std::string> &prefixes)
{
	std::vector<std::string> lines;
	for (const standin::LogLine &line : standin::logLines()) {
		for (const std::string &prefix : prefixes) {
			// Searching backwards from position 0 can match only at the start of the line. The
			// break lists a line once even if two prefixes fit it.
			if (line.text.rfind(prefix, 0) == 0) {
				lines.push_back(line.text);
				break;
			}
		}
	}
	return lines;
}

std::string eventName(obs_frontend_event event)
{
	switch (event) {
	case OBS_FRONTEND_EVENT_SCENE_CHANGED:
		return "scene changed";
	case OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED:
		return "scene list changed";
	case OBS_FRONTEND_EVENT_TRANSITION_STOPPED:
		return "transition stopped";
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED:
		return "collection changed";
	case OBS_FRONTEND_EVENT_EXIT:
		return "exit";
	case OBS_FRONTEND_EVENT_STUDIO_MODE_ENABLED:
		return "studio on";
	case OBS_FRONTEND_EVENT_STUDIO_MODE_DISABLED:
		return "studio off";
	case OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED:
		return "preview changed";
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP:
		return "collection cleanup";
	case OBS_FRONTEND_EVENT_FINISHED_LOADING:
		return "finished loading";
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING:
		return "collection changing";
	case OBS_FRONTEND_EVENT_SCRIPTING_SHUTDOWN:
		return "scripting shutdown";
	default:
		return "event " + std::to_string(int(event));
	}
}

std::vector<std::string> events(const std::vector<obs_frontend_event> &sent)
{
	std::vector<std::string> names;
	for (obs_frontend_event event : sent)
		names.push_back(eventName(event));
	return names;
}

std::string nameOf(obs_source_t *source)
{
	return source ? obs_source_get_name(source) : "(null)";
}

std::string takeName(obs_source_t *reference)
{
	// The name is copied first, because the release may free the source that owns the text.
	std::string name = nameOf(reference);
	obs_source_release(reference);
	return name;
}

std::vector<std::string> hostScenes(standin::Host &host)
{
	std::vector<std::string> names;
	for (obs_source_t *scene : host.scenes())
		names.push_back(nameOf(scene));
	return names;
}

std::vector<std::string> rowTexts(QListWidget *list)
{
	std::vector<std::string> texts;
	for (int row = 0; row < list->count(); ++row)
		texts.push_back(list->item(row)->text().toStdString());
	return texts;
}

std::vector<std::string> savedScenes(const std::string &path)
{
	QFile file(QString::fromStdString(path));
	// The marker tells a file that can't be opened from one that holds no scenes, which gives an
	// empty list.
	if (!file.open(QIODevice::ReadOnly))
		return {"(no file)"};
	std::vector<std::string> names;
	for (const QJsonValue &scene : QJsonDocument::fromJson(file.readAll()).object().value("scenes").toArray())
		names.push_back(scene.toObject().value("name").toString().toStdString());
	return names;
}

bool announceReorder(QListWidget *list)
{
	// False means that the list has no such method to invoke, so callers should check the result.
	return QMetaObject::invokeMethod(list, "scenesReordered");
}
