#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include "CollectionFile.hpp"
#include "DemoAdditions.hpp"
#include "FrontendCallbacks.hpp"
#include "HostAccounting.hpp"
#include "HostWindow.hpp"
#include "Multiview.hpp"
#include "SceneRoster.hpp"
#include "UiThread.hpp"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <obs.hpp>
#include <util/base.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace standin {

using frontend::CollectionData;
using frontend::SceneRecord;

namespace {

Host *currentHost = nullptr; // written and read on the UI thread only
// Gives each host a number of its own, starting at 1, so queued work can tell one host from a
// later one.
std::atomic<uint64_t> hostGenerations{0};

const char *defaultCollection = "Untitled";
const char *configSection = "Basic";
const char *configCollectionKey = "SceneCollection";

std::string uuidOf(obs_source_t *source)
{
	// A null source gives an empty string, which callers use to mean no scene.
	const char *uuid = source ? obs_source_get_uuid(source) : nullptr;
	return uuid ? uuid : "";
}

std::string nameOf(obs_source_t *source)
{
	const char *name = source ? obs_source_get_name(source) : nullptr;
	return name ? name : "";
}

} // namespace

struct Host::Impl {
	// files is initialised through configDir(), which uses options and may fill scratch. Both must
	// stay declared above files, since members are initialised in declaration order.
	explicit Impl(HostOptions opts) : options(std::move(opts)), generation(++hostGenerations), files(configDir()) {}

	std::string configDir()
	{
		if (options.configDir.empty()) {
			scratch = std::make_unique<QTemporaryDir>();
			// The chosen folder is stored back into the options, so userConfigPath() later finds
			// the same one.
			options.configDir = scratch->path().toStdString();
		}
		return options.configDir;
	}

	HostOptions options;
	const uint64_t generation;
	std::unique_ptr<QTemporaryDir> scratch; // the config folder when none was given
	frontend::CollectionFile files;
	frontend::FrontendCallbacks callbacks;
	frontend::SceneRoster roster;
	std::unique_ptr<frontend::HostWindow> window;
	std::unique_ptr<frontend::DemoAdditions> demo; // only with liveViews
	frontend::HostAccounting accounting;
	frontend::Multiview multiview;

	config_t *config = nullptr;
	obs_module_t *module = nullptr;
	bool moduleLoaded = false;
	bool started = false;
	bool running = false;
	bool graphicsStarted = false;
	bool studio = false;
	std::string collection;
	int loading = 0;             // saving is disabled while a collection loads
	bool saving = false;         // a save in progress (a save callback asking to save is ignored)
	bool projectChanged = false; // a save asked for by saveSoon and not yet made
};

/* ---- Lifetime ------------------------------------------------------------ */

Host::Host(HostOptions options) : d(new Impl(std::move(options)))
{
	frontend::openUiWorkQueue();
	currentHost = this;
}

Host::~Host()
{
	// Does nothing if the host never started or has already exited.
	exit();
	// A host made later may have taken this place; it must stay current when the older one goes.
	if (currentHost == this)
		currentHost = nullptr;
	delete d;
}

Host *Host::current()
{
	return currentHost;
}

namespace {

// Runs `work` later on the UI thread, if this run of this host is still going
// then. Safe from any thread.
template <typename Work> void postToHost(uint64_t generation, Work work)
{
	frontend::postToUiThread([generation, work]() {
		Host *host = Host::current();
		// The work may run after the host has exited or been destroyed, or when another host is
		// current, so it reaches the host through current() and compares generations.
		if (host && host->running() && host->generation() == generation)
			work(*host);
	});
}

} // namespace

uint64_t Host::generation() const
{
	return d->generation;
}

bool Host::start()
{
	if (d->started)
		return d->moduleLoaded;
	d->started = true;
	d->running = true;

	if (d->options.startGraphics && !graphicsRunning()) {
		startGraphics();
		d->graphicsStarted = true;
	}
	openUserConfig();
	if (!d->options.styleSheet.empty())
		qApp->setStyleSheet(QString::fromStdString(d->options.styleSheet));
	buildWindow();
	if (d->options.shapeWindow)
		d->options.shapeWindow(d->window->window());
	// Before the modules load, as the real host's main window connects its signals.
	hostConnect("source_rename", &Host::sourceRenamed, this);
	loadModule();

	const char *stored = d->config ? config_get_string(d->config, configSection, configCollectionKey) : nullptr;
	if (!d->options.collection.empty())
		loadCollection(d->options.collection);
	else
		loadCollection(stored && *stored ? stored : defaultCollection);
	if (d->options.studioMode)
		setStudioMode(true);
	if (d->window->window())
		d->window->window()->show();
	sendEvent(OBS_FRONTEND_EVENT_FINISHED_LOADING);
	return d->moduleLoaded;
}

void Host::exit()
{
	if (!d->running)
		return;
	hostDisconnect("source_rename", &Host::sourceRenamed, this);
	saveCollection();
	// As the host's main window closes: scripts and plug-ins are told first,
	// then its scene data is cleared, then it exits.
	sendEvent(OBS_FRONTEND_EVENT_SCRIPTING_SHUTDOWN);
	sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
	sendEvent(OBS_FRONTEND_EVENT_EXIT);
	if (d->module) {
		closeModule(d->module);
		d->module = nullptr;
	}
	// Whatever the module left registered points into a library that is gone now.
	d->callbacks.clear();
	d->running = false;

	d->demo.reset();
	d->window.reset();
	if (!d->options.styleSheet.empty())
		qApp->setStyleSheet(QString());
	obs_set_output_source(0, nullptr);
	d->roster.clear(false);
	closeUserConfig();
	if (d->graphicsStarted) {
		stopGraphics();
		d->graphicsStarted = false;
	}
}

void Host::unloadModule()
{
	if (!d->module)
		return;
	closeModule(d->module);
	d->module = nullptr;
	d->moduleLoaded = false;
	// Cleared after closing, so the module could still remove its own callbacks; any left over
	// would point into the closed library.
	d->callbacks.clear();
}

int Host::frontendCalls(const std::string &function) const
{
	return d->accounting.calls(function);
}

void Host::countFrontendCall(const char *function)
{
	d->accounting.countCall(function);
}

bool Host::running() const
{
	return d->running;
}

bool Host::moduleLoaded() const
{
	return d->moduleLoaded;
}

obs_module_t *Host::module() const
{
	return d->module;
}

void Host::buildWindow()
{
	frontend::HostWindowHooks hooks;
	hooks.selected = [this](const std::string &uuid) {
		obs_source_t *scene = d->roster.byUuid(uuid);
		if (d->studio)
			setPreviewScene(scene);
		else
			setProgramScene(scene);
	};
	hooks.renamed = [this](const std::string &uuid, const std::string &name) {
		obs_source_t *scene = d->roster.byUuid(uuid);
		if (!scene)
			return;
		if (name.empty() || (d->roster.byName(name) && d->roster.byName(name) != scene))
			d->window->setRowName(uuid, nameOf(scene)); // refused, as the host refuses such names
		else if (name != nameOf(scene))
			renameScene(scene, name);
	};
	hooks.duplicate = [this](const std::string &uuid) {
		obs_source_t *scene = d->roster.byUuid(uuid);
		if (scene)
			addScene(d->roster.uniqueName(nameOf(scene)), sourceColor(scene));
	};
	hooks.remove = [this](const std::string &uuid) { removeScene(d->roster.byUuid(uuid)); };
	hooks.move = [this](int from, int to) { moveScene(from, to); };
	// The order is the list's, as in the real host, whose frontend API and saved
	// collection read the list's items; program and preview stay as they are.
	// Rows that are not one per scene (a row of no scene, rows added one by
	// one) leave the order as it is: counted first, so that each row of a
	// burst costs no list of every row's UUID.
	hooks.rowsRearranged = [this]() {
		if (d->window && d->window->rowCount() == d->roster.size())
			d->roster.reorder(d->window->rowUuids());
	};
	hooks.scenesReordered = [this]() { refreshMultiview(); };
	d->window = std::make_unique<frontend::HostWindow>(std::move(hooks));
	if (d->options.liveViews)
		buildLiveViews();
}

void Host::buildLiveViews()
{
	frontend::HostControlHooks hooks;
	hooks.studioMode = [this](bool on) { setStudioMode(on); };
	hooks.transition = [this]() { transition(); };
	hooks.suggestSceneName = [this]() { return d->roster.uniqueName("Scene"); };
	// The user's text goes through uniqueName() because it may already be taken by another scene.
	hooks.addScene = [this](const std::string &name) { addScene(d->roster.uniqueName(name)); };
	hooks.save = [this]() { save(); };
	hooks.collections = [this]() { return collections(); };
	hooks.currentCollection = [this]() { return currentCollection(); };
	hooks.switchCollection = [this](const std::string &name) { switchCollection(name); };
	d->demo = std::make_unique<frontend::DemoAdditions>(d->window->window(), d->window->dock(), std::move(hooks));
}

// The live views and the studio-mode toggle follow every change of the outputs.
void Host::followOutputs()
{
	// Without live views there is no demo object and nothing to update.
	if (d->demo)
		d->demo->follow(d->studio, d->roster.preview);
}

int Host::presentFrames()
{
	return d->demo ? d->demo->presentFrames() : 0;
}

long Host::framesPresented() const
{
	return d->demo ? d->demo->framesPresented() : 0;
}

void Host::loadModule()
{
	if (d->options.modulePath.empty())
		return;
	bool loaded = false;
	d->module = openModule(d->options.modulePath.c_str(), d->options.moduleDataPath.c_str(),
			       d->options.locale.c_str(), &loaded);
	// A module can be opened and still fail to load. Its handle is kept in that case, so exit()
	// closes it all the same.
	d->moduleLoaded = d->module && loaded;
	if (!d->module)
		blog(LOG_WARNING, "[standin] could not open module '%s'", d->options.modulePath.c_str());
}

/* ---- Scenes panel pieces ------------------------------------------------- */

QMainWindow *Host::mainWindow() const
{
	return d->window ? d->window->window() : nullptr;
}

QDockWidget *Host::scenesDock() const
{
	return d->window ? d->window->dock() : nullptr;
}

QListWidget *Host::sceneList() const
{
	return d->window ? d->window->list() : nullptr;
}

QMenu *Host::viewModeMenu() const
{
	return d->window ? d->window->viewModeMenu() : nullptr;
}

QAction *Host::listModeAction() const
{
	return d->window ? d->window->listModeAction() : nullptr;
}

QAction *Host::gridModeAction() const
{
	return d->window ? d->window->gridModeAction() : nullptr;
}

QAction *Host::renameAction() const
{
	return d->window ? d->window->renameAction() : nullptr;
}

int Host::contextMenusShown() const
{
	return d->window ? d->window->contextMenusShown() : 0;
}

int Host::multiviewRefreshes() const
{
	return d->multiview.refreshes();
}

std::vector<std::string> Host::multiviewScenes() const
{
	return d->multiview.shown();
}

void Host::refreshMultiview()
{
	d->multiview.refresh(d->roster.scenes());
}

/* ---- Scenes -------------------------------------------------------------- */

std::vector<obs_source_t *> Host::scenes() const
{
	return d->roster.scenes();
}

obs_source_t *Host::scene(const std::string &name) const
{
	return d->roster.byName(name);
}

obs_source_t *Host::addScene(const std::string &name, uint32_t color)
{
	if (!d->running)
		return nullptr;
	SceneRecord record;
	record.name = name;
	record.color = color;
	obs_source_t *scene = d->roster.create(record);
	if (!scene)
		return nullptr;
	if (d->window)
		d->window->insertRow(d->roster.size() - 1, name, uuidOf(scene));
	refreshMultiview();
	sendEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
	if (!d->roster.program)
		setProgramScene(scene);
	return scene;
}

void Host::removeScene(obs_source_t *scene)
{
	const int index = d->roster.indexOf(scene);
	if (!d->running || index < 0)
		return;
	const bool wasProgram = d->roster.program == scene;
	const bool wasPreview = d->roster.preview == scene;

	removeSource(scene);
	d->roster.take(scene);
	if (d->window)
		d->window->removeRow(index);

	const auto &rest = d->roster.scenes();
	obs_source_t *next = rest.empty() ? nullptr : rest[std::min<size_t>(size_t(index), rest.size() - 1)];
	if (wasProgram) {
		d->roster.program = next;
		obs_set_output_source(0, next);
		if (!d->studio && d->window)
			d->window->setCurrent(uuidOf(next));
		sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	}
	if (wasPreview && d->studio) {
		d->roster.preview = next;
		if (d->window)
			d->window->setCurrent(uuidOf(next));
		sendEvent(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
	}
	refreshMultiview();
	sendEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
	hostRelease(scene);
}

void Host::moveScene(int from, int to)
{
	const int count = d->roster.size();
	if (!d->running || from < 0 || to < 0 || from >= count || to >= count || from == to)
		return;
	d->roster.move(from, to);
	if (d->window)
		d->window->moveRow(from, to);
	refreshMultiview();
	sendEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
}

// The source is renamed on the calling thread (its "source_rename" is emitted
// there, and sourceRenamed follows it); the event is sent on the UI thread,
// after the list followed, as the real host sends it once the user's edit is
// done. The caller keeps the source alive.
void Host::renameScene(obs_source_t *scene, const std::string &name)
{
	if (!scene)
		return;
	renameSource(scene, name.c_str());
	sendEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
}

// On the renaming thread: followed there when it is the UI thread, as the real
// host's direct call, else later on the UI thread.
void Host::sourceRenamed(void *data, calldata_t *params)
{
	auto *self = static_cast<Host *>(data);
	const std::string uuid = uuidOf(static_cast<obs_source_t *>(calldata_ptr(params, "source")));
	const char *newName = calldata_string(params, "new_name");
	auto follow = [uuid, name = std::string(newName ? newName : "")](Host &host) { host.followRename(uuid, name); };
	if (!onUiThread())
		postToHost(self->generation(), follow);
	else if (self->running())
		follow(*self);
}

// As the real host's RenameSources: every source's rename saves the
// collection; a scene's also renames its row and refreshes the Multiview.
void Host::followRename(const std::string &uuid, const std::string &name)
{
	if (d->window)
		d->window->setRowName(uuid, name);
	if (d->roster.byUuid(uuid))
		refreshMultiview();
	saveSoon();
}

obs_source_t *Host::programScene() const
{
	return d->roster.program;
}

obs_source_t *Host::previewScene() const
{
	// Null outside studio mode.
	return d->studio ? d->roster.preview : nullptr;
}

// "scene changed" at once; "transition stopped" once the transition has run,
// on a later turn of the event loop.
void Host::setProgramScene(obs_source_t *scene)
{
	// Only a scene in the roster can become program, so foreign or already removed sources are
	// ignored. Choosing the current program scene again does send the events again.
	if (!d->running || d->roster.indexOf(scene) < 0)
		return;
	d->roster.program = scene;
	obs_set_output_source(0, scene);
	if (!d->studio && d->window)
		d->window->setCurrent(uuidOf(scene));
	sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	postToHost(d->generation, [](Host &host) { host.sendEvent(OBS_FRONTEND_EVENT_TRANSITION_STOPPED); });
}

void Host::setPreviewScene(obs_source_t *scene)
{
	// Ignored outside studio mode. The output is left alone, since the preview is not on it.
	if (!d->running || !d->studio || d->roster.indexOf(scene) < 0)
		return;
	d->roster.preview = scene;
	if (d->window)
		d->window->setCurrent(uuidOf(scene));
	sendEvent(OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED);
}

// Entering studio mode starts with the program scene in the preview.
void Host::setStudioMode(bool on)
{
	if (!d->running || d->studio == on)
		return;
	d->studio = on;
	d->roster.preview = on ? d->roster.program : nullptr;
	// Both ways end on the program scene: on entering it is also the preview, on leaving the
	// selection returns from the preview to it.
	if (d->window)
		d->window->setCurrent(uuidOf(d->roster.program));
	sendEvent(on ? OBS_FRONTEND_EVENT_STUDIO_MODE_ENABLED : OBS_FRONTEND_EVENT_STUDIO_MODE_DISABLED);
}

bool Host::studioMode() const
{
	return d->studio;
}

// As the host's transition button with its default "swap scenes" behaviour:
// "scene changed" and "preview scene changed" at once, "transition stopped" on a
// later turn of the event loop.
void Host::transition()
{
	if (!d->running || !d->studio || !d->roster.preview)
		return;
	// Kept because setProgramScene() overwrites it. With A in program and B in preview, B becomes
	// program and A the preview; with the same scene in both, the preview stays as it is.
	obs_source_t *formerProgram = d->roster.program;
	setProgramScene(d->roster.preview);
	if (formerProgram && formerProgram != d->roster.program)
		setPreviewScene(formerProgram);
}

/* ---- Scene collections --------------------------------------------------- */

std::string Host::currentCollection() const
{
	return d->collection;
}

void Host::switchCollection(const std::string &name)
{
	if (!d->running || name.empty() || name == d->collection)
		return;
	// Sent before saving, while the old collection is still complete; the save below still goes
	// under the old name.
	sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING);
	saveCollection();
	// The cleanup event comes before the scenes are cleared, so callbacks can let go of what they
	// hold of them.
	sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
	if (d->window)
		d->window->clearRows();
	// The output and the roster are emptied before loading, so scenes of both collections are
	// never mixed in the roster.
	obs_set_output_source(0, nullptr);
	d->roster.clear(true);
	loadCollection(name);
	sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
}

// Scenes first, then the save callbacks with saving false and the modules'
// data as it was saved. Sends no event of its own.
void Host::loadCollection(const std::string &name)
{
	++d->loading;
	d->collection = name;
	if (d->config)
		config_set_string(d->config, configSection, configCollectionKey, name.c_str());

	std::optional<CollectionData> data = d->files.read(name);
	std::vector<SceneRecord> records;
	if (data && data->scenes) {
		records = *data->scenes;
	} else {
		std::vector<std::string> names = d->options.defaultScenes;
		if (names.empty())
			names = {"Scene 1", "Scene 2", "Scene 3"};
		const std::vector<uint32_t> &colors = d->options.defaultSceneColors;
		for (size_t i = 0; i < names.size(); ++i)
			records.push_back(SceneRecord{names[i], {}, i < colors.size() ? colors[i] : 0, 1920, 1080, {}});
	}
	for (const SceneRecord &record : records) {
		obs_source_t *scene = d->roster.create(record);
		if (scene && d->window)
			d->window->insertRow(d->roster.size() - 1, nameOf(scene), uuidOf(scene));
	}

	obs_source_t *program = data ? d->roster.byUuid(data->programUuid) : nullptr;
	if (!program && data)
		program = d->roster.byName(data->programName);
	if (!program && d->roster.size() > 0)
		program = d->roster.scenes().front();
	d->roster.program = program;
	d->roster.preview = d->studio ? program : nullptr;
	obs_set_output_source(0, program);
	if (d->window)
		d->window->setCurrent(uuidOf(program));

	obs_data_t *modules = obs_data_create_from_json(data ? data->modulesJson.c_str() : "{}");
	if (!modules)
		modules = obs_data_create();
	d->callbacks.runSave(modules, false);
	obs_data_release(modules);
	--d->loading;
	refreshMultiview();
}

// Save callbacks with saving true on a fresh object, then the file with every
// key they left there.
void Host::saveCollection()
{
	if (!d->running || d->loading > 0 || d->saving)
		return;
	d->saving = true;
	d->projectChanged = false;
	obs_data_t *modules = obs_data_create();
	d->callbacks.runSave(modules, true);
	const char *json = obs_data_get_json(modules);
	CollectionData data;
	data.name = d->collection;
	data.modulesJson = json ? json : "{}";
	obs_data_release(modules);
	data.scenes = d->roster.records();
	data.programUuid = uuidOf(d->roster.program);
	data.programName = nameOf(d->roster.program);
	if (!d->files.write(data))
		blog(LOG_WARNING, "[standin] could not write scene collection '%s'", d->collection.c_str());
	d->saving = false;
}

std::vector<std::string> Host::collections() const
{
	std::vector<std::string> names = d->files.names();
	// The current collection may not have a file yet. It then goes at the end: files A and C with
	// current B give A, C, B.
	if (!d->collection.empty() && std::find(names.begin(), names.end(), d->collection) == names.end())
		names.push_back(d->collection);
	return names;
}

void Host::save()
{
	saveCollection();
}

std::string Host::collectionFile(const std::string &collection) const
{
	return d->files.path(collection);
}

std::string Host::savedModuleData(const std::string &collection, const std::string &key) const
{
	return d->files.moduleValue(collection, key);
}

void Host::loadModuleData(obs_data_t *modules)
{
	if (!d->running)
		return;
	// Counts as a load, so a save requested by a callback in the meantime writes nothing.
	++d->loading;
	d->callbacks.runSave(modules, false);
	--d->loading;
}

void Host::writeModuleData(const std::string &collection, const std::string &key, const std::string &json)
{
	// Changes only the file; the registered callbacks are not run. For the current collection the
	// next save replaces the modules' data with what the callbacks write.
	d->files.setModuleValue(collection, key, json);
}

void Host::saveSoon()
{
	if (!d->running || d->loading > 0)
		return;
	d->projectChanged = true;
	postToHost(d->generation, [](Host &host) {
		if (host.d->projectChanged)
			host.saveCollection();
	});
}

void Host::requestSave()
{
	if (!d->running)
		return;
	// Counted before saveCollection() decides, so requests that it ignores are included.
	d->accounting.countSaveRequest();
	saveCollection();
}

int Host::saveRequests() const
{
	return d->accounting.saveRequests();
}

/* ---- Projectors, screenshots and filters --------------------------------- */

// As the real host's OpenSavedProjector and OpenProjector.
void Host::openProjector(const char *type, int monitor, const char *geometry, const char *name)
{
	if (!d->running)
		return;
	ProjectorRequest projector{"Preview", monitor, monitor < 0 && geometry ? geometry : "", ""};
	for (const char *known : {"Source", "Scene", "StudioProgram", "Multiview"}) {
		if (type && qstricmp(type, known) == 0)
			projector.type = known;
	}
	if (projector.type == "Source" || projector.type == "Scene") {
		OBSSourceAutoRelease source = obs_get_source_by_name(name ? name : "");
		if (!source)
			return;
		projector.name = nameOf(source);
	}
	if (monitor > 9 || monitor > int(QGuiApplication::screens().size()) - 1)
		return;
	d->accounting.noteProjector(std::move(projector));
}

void Host::takeSourceScreenshot(obs_source_t *source)
{
	if (d->running && source)
		d->accounting.noteScreenshot(nameOf(source));
}

void Host::openSourceFilters(obs_source_t *source)
{
	if (d->running && source)
		d->accounting.noteFilters(nameOf(source));
}

std::vector<ProjectorRequest> Host::projectorsOpened() const
{
	return d->accounting.projectorsOpened();
}

std::vector<std::string> Host::screenshotsTaken() const
{
	return d->accounting.screenshotsTaken();
}

std::vector<std::string> Host::filtersOpened() const
{
	return d->accounting.filtersOpened();
}

/* ---- User configuration -------------------------------------------------- */

config_t *Host::userConfig() const
{
	return d->config;
}

std::string Host::userConfigPath() const
{
	return userConfigPath(d->options.configDir);
}

std::string Host::userConfigPath(const std::string &configDir)
{
	return QDir(QString::fromStdString(configDir)).filePath("user.ini").toStdString();
}

void Host::openUserConfig()
{
	if (!d->options.userConfig)
		return;
	// The folder has to exist before the file can be created in it.
	QDir().mkpath(QString::fromStdString(d->options.configDir));
	if (config_open(&d->config, userConfigPath().c_str(), CONFIG_OPEN_ALWAYS) != CONFIG_SUCCESS) {
		blog(LOG_WARNING, "[standin] could not open the user configuration '%s'", userConfigPath().c_str());
		// A null config is the sign that there is none; the code that reads or writes settings
		// checks for it.
		d->config = nullptr;
	}
}

// The host writes its own settings (the current collection) back at exit.
void Host::closeUserConfig()
{
	if (!d->config)
		return;
	config_save(d->config);
	config_close(d->config);
	d->config = nullptr;
}

/* ---- Frontend events and callbacks --------------------------------------- */

std::vector<obs_frontend_event> Host::eventsSent() const
{
	return d->accounting.events();
}

void Host::clearEventsSent()
{
	d->accounting.clearEvents();
}

void Host::sendEvent(obs_frontend_event event)
{
	if (!onUiThread()) {
		// The posted call carries this host's generation, so the event is dropped if the host has
		// exited by then.
		postToHost(d->generation, [event](Host &host) { host.sendEvent(event); });
		return;
	}
	if (!d->running)
		return;
	// Recorded before the callbacks run, so an event that a callback sends is listed after the one
	// that caused it.
	d->accounting.noteEvent(event);
	d->callbacks.sendEvent(event);
	// After the callbacks, so the live views show any change of scene or mode the callbacks made.
	followOutputs();
}

int Host::eventCallbackCount() const
{
	return d->callbacks.eventCount();
}

int Host::saveCallbackCount() const
{
	return d->callbacks.saveCount();
}

void Host::addEventCallback(obs_frontend_event_cb callback, void *data)
{
	// Adding needs a running host, while removing works at any time, so late cleanup still takes
	// effect.
	if (d->running)
		d->callbacks.addEvent(callback, data);
}

void Host::removeEventCallback(obs_frontend_event_cb callback, void *data)
{
	d->callbacks.removeEvent(callback, data);
}

void Host::addSaveCallback(obs_frontend_save_cb callback, void *data)
{
	if (d->running)
		d->callbacks.addSave(callback, data);
}

void Host::removeSaveCallback(obs_frontend_save_cb callback, void *data)
{
	d->callbacks.removeSave(callback, data);
}

int Host::threadViolations()
{
	// The count is kept beside the UI thread check and not in this host's state.
	return frontend::threadViolations();
}

void Host::resetThreadViolations()
{
	frontend::resetThreadViolations();
}

} // namespace standin
