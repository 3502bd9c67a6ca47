#pragma once

// The host application of the stand-in: main window with the Scenes panel,
// scene collections kept as files, the user configuration, studio mode, the
// frontend events and save callbacks, and the start-up and exit sequences in the
// real host's order. One Host exists at a time; the frontend API functions of
// libobs-frontend-api.so.0 answer from it.

#include <obs.h>
#include <obs-frontend-api.h>
#include <util/config-file.h>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QDockWidget;
class QListWidget;
class QMainWindow;
class QMenu;

namespace standin {

struct HostOptions {
	std::string modulePath;     // the plug-in to load; empty: run without a module
	std::string moduleDataPath; // its data folder (holds locale/)
	std::string configDir;      // user configuration and scene collections live here
	std::string locale = "en-US";
	bool startGraphics = true; // run the graphics thread from start-up to exit
	bool userConfig = true;    // false: obs_frontend_get_user_config returns null
	// Runs on the finished main window before the module is loaded: tests use
	// it to build misshapen Scenes panels.
	std::function<void(QMainWindow *)> shapeWindow;
	// Scenes of a collection that has no file yet (names); default: "Scene 1".."Scene 3".
	std::vector<std::string> defaultScenes;
	// The application's style sheet while the host runs, set before the main
	// window is built and modules load, as the host's theme is; empty: none.
	std::string styleSheet;
	// Their colours (0xAARRGGBB), in the same order; missing ones come from a small palette.
	std::vector<uint32_t> defaultSceneColors;
	// The scene collection to open; empty: the one stored in the user configuration.
	std::string collection;
	// Start in studio mode (before "finished loading", as the host restores it).
	bool studioMode = false;
	// The demo host's window: live program and preview views, every display's
	// frames presented on screen, and the controls (studio mode, transition, add
	// scene, save, scene collections, Ctrl+Q).
	bool liveViews = false;
};

// A projector the host opened for obs_frontend_open_projector.
struct ProjectorRequest {
	std::string type;     // "Preview", "Source", "Scene", "StudioProgram" or "Multiview"
	int monitor;          // -1: a window
	std::string geometry; // the window geometry it restores: empty on a monitor, where the host ignores it
	std::string name;     // the projected source, for "Source" and "Scene"; empty for the others
};

class Host {
public:
	explicit Host(HostOptions options);
	~Host(); // runs exit() if still running
	Host(const Host &) = delete;
	Host &operator=(const Host &) = delete;

	static Host *current();
	// Unique to this Host: work posted for one host never runs on a later one.
	uint64_t generation() const;

	// Start-up in the real host's order: main window, modules load, the current
	// scene collection is loaded (save callbacks with saving false), the main
	// window is shown, "finished loading" last. Returns whether the module loaded.
	bool start();
	// Exit in the real host's order: the collection is saved, "scene collection
	// cleanup" is sent, then "exit", then the modules are unloaded, then the main
	// window is deleted.
	void exit();
	bool running() const;
	bool moduleLoaded() const;
	obs_module_t *module() const;
	// Unloads the module now, without the exit sequence, as the host does when
	// it unloads a module that saw no exit event.
	void unloadModule();

	// Scenes panel pieces (null once deleted or when shapeWindow removed them).
	QMainWindow *mainWindow() const;
	QDockWidget *scenesDock() const;
	QListWidget *sceneList() const;
	QMenu *viewModeMenu() const;
	QAction *listModeAction() const;
	QAction *gridModeAction() const;
	QAction *renameAction() const;
	// How many scene context menus the list's handler has run so far.
	int contextMenusShown() const;
	// Multiview refreshes run so far: one at each scenesReordered() of the
	// scenes list, one per scene added, removed, moved or renamed, and one per
	// collection loaded, as the real host refreshes its Multiview projectors.
	int multiviewRefreshes() const;
	// The scenes the Multiview showed at its last refresh, in host order: not
	// those whose private settings say "show_in_multiview" false, and no more
	// than the eight of the host's default layout.
	std::vector<std::string> multiviewScenes() const;

	// Scenes of the current collection, in host order (borrowed pointers).
	std::vector<obs_source_t *> scenes() const;
	obs_source_t *scene(const std::string &name) const; // by name, borrowed, or null
	obs_source_t *addScene(const std::string &name, uint32_t color = 0);
	void removeScene(obs_source_t *scene); // sends "scene list changed"
	void moveScene(int from, int to);      // sends "scene list changed"
	// The user's rename in the list. Safe from any thread: the source is renamed
	// (and "source_rename" emitted) on the calling thread, the host follows as
	// on every rename (below), then sends "scene list changed" on the UI thread.
	// The caller keeps the source alive (a reference) meanwhile.
	//
	// Every "source_rename", from any thread (a module's obs_source_set_name,
	// standin::renameSource), is followed on the UI thread, at once when it is
	// emitted there, as the real host's RenameSources: the scene's list row
	// takes the new name, the Multiview is refreshed, and the collection is
	// saved on a later turn of the event loop. That sends no frontend event.
	void renameScene(obs_source_t *scene, const std::string &name);

	obs_source_t *programScene() const; // borrowed
	obs_source_t *previewScene() const; // borrowed; null outside studio mode
	// What obs_frontend_set_current_scene / _preview_scene do.
	void setProgramScene(obs_source_t *scene);
	void setPreviewScene(obs_source_t *scene);
	void setStudioMode(bool on);
	bool studioMode() const;
	// The studio-mode transition: the preview scene goes to program and the
	// program scene to the preview. Nothing outside studio mode.
	void transition();

	// Scene collections: one file each under configDir.
	std::string currentCollection() const;
	std::vector<std::string> collections() const; // those with a file, and the current one
	// Saves the current collection as the user's File > Save does (not counted as obs_frontend_save).
	void save();
	void switchCollection(const std::string &name); // cleanup, load (saving false), changed
	// The module's object under `key` as last written to the collection file, as JSON text; empty if none.
	std::string savedModuleData(const std::string &collection, const std::string &key) const;
	// The file a collection is kept in (which may not exist yet).
	std::string collectionFile(const std::string &collection) const;
	// Hands `modules` to the save callbacks (saving false), as loading a
	// collection does with the modules' data read from its file.
	void loadModuleData(obs_data_t *modules);
	// Writes an object (JSON text) under `key` into a collection file (creating it), for tests.
	void writeModuleData(const std::string &collection, const std::string &key, const std::string &json);

	config_t *userConfig() const;
	std::string userConfigPath() const;
	// Where a host started on `configDir` keeps its user configuration.
	static std::string userConfigPath(const std::string &configDir);

	// Frames painted on screen so far by the live views' presenter (0 without liveViews).
	long framesPresented() const;
	// Presents every display's newest frame now; returns how many were painted.
	int presentFrames();

	// Frontend events sent so far, in order; frontend saves requested (obs_frontend_save).
	std::vector<obs_frontend_event> eventsSent() const;
	void clearEventsSent();
	int saveRequests() const;
	// Frontend API calls made so far (on the UI thread, while running) of one
	// function by name, or of all of them for an empty name.
	int frontendCalls(const std::string &function = std::string()) const;
	void countFrontendCall(const char *function);
	// Sends one frontend event to every registered callback (newest registered first).
	void sendEvent(obs_frontend_event event);
	int eventCallbackCount() const;
	int saveCallbackCount() const;

	// What the frontend API functions do.
	void addEventCallback(obs_frontend_event_cb callback, void *data);
	void removeEventCallback(obs_frontend_event_cb callback, void *data);
	void addSaveCallback(obs_frontend_save_cb callback, void *data);
	void removeSaveCallback(obs_frontend_save_cb callback, void *data);
	// obs_frontend_save: counted; saves the current collection at once (save
	// callbacks with saving true, then the file), except while a collection loads.
	void requestSave();
	// obs_frontend_open_projector: the type is one of ProjectorRequest's, any
	// case; another or none opens a "Preview" one. Nothing opens for a monitor
	// above 9 or beyond the last screen, nor for a "Source" or "Scene" name that
	// obs_get_source_by_name does not find.
	void openProjector(const char *type, int monitor, const char *geometry, const char *name);
	// obs_frontend_take_source_screenshot and obs_frontend_open_source_filters.
	// A null source does nothing here (the real host screenshots the program
	// output, and opens the filters of the Sources list's selection, of which
	// the stand-in has none).
	void takeSourceScreenshot(obs_source_t *source);
	void openSourceFilters(obs_source_t *source);
	// What those opened or took so far, in call order; screenshots and filters by source name.
	std::vector<ProjectorRequest> projectorsOpened() const;
	std::vector<std::string> screenshotsTaken() const;
	std::vector<std::string> filtersOpened() const;

	// Frontend calls made off the user-interface thread (each also logged as
	// "[standin] thread: ..." at LOG_ERROR); they did nothing.
	static int threadViolations();
	static void resetThreadViolations();

private:
	void buildWindow();
	void buildLiveViews();
	void followOutputs();
	void loadModule();
	void loadCollection(const std::string &name);
	void saveCollection();
	// SaveProject: one save on a later turn of the event loop for any number of calls before it.
	void saveSoon();
	void refreshMultiview();
	static void sourceRenamed(void *data, calldata_t *params);
	void followRename(const std::string &uuid, const std::string &name);
	void openUserConfig();
	void closeUserConfig();

	struct Impl;
	Impl *d;
};

} // namespace standin
