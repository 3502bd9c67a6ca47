#pragma once

// The host without the plug-in and without the graphics thread, and a
// recorder of what reaches the frontend callbacks.

#include "HostFixture.hpp"

#include <obs-frontend-api.h>

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QMainWindow;

namespace standin {
class Host;
}

// A source's name, or "(null)".
std::string nameOf(obs_source_t *source);
// The name of the scene a frontend getter hands out; the reference is released.
std::string takeName(obs_source_t *reference);
// The host's scenes by name, in host order.
std::vector<std::string> hostScenes(standin::Host &host);
// The texts of the list's rows, in row order.
std::vector<std::string> rowTexts(QListWidget *list);
// The scene names of a collection file, in the order it keeps them; "(no file)" without one.
std::vector<std::string> savedScenes(const std::string &path);
// Emits the scenes list's own scenesReordered(), by name, as a plug-in can.
bool announceReorder(QListWidget *list);

class FrontendHost : public HostFixture {
protected:
	standin::HostOptions hostOptions() override;
	// The file the current collection is saved in.
	std::string collectionFile();
	// Runs as the host's shapeWindow at every start: after the main window is
	// built, before the module loads and the collection is read.
	std::function<void(QMainWindow *)> shape;
};

// Records the events and save calls it receives; each entry is also logged as
// "[recorder] <entry>", so that entries of several recorders and of a module
// can be read back in one order from the host's log.
class CallbackRecorder {
public:
	explicit CallbackRecorder(std::string name = {});
	~CallbackRecorder(); // unregisters itself when a host is still running

	void registerBoth(); // event callback, then save callback
	void unregisterBoth();

	static void onEvent(obs_frontend_event event, void *data);
	static void onSave(obs_data_t *saveData, bool saving, void *data);

	std::vector<std::string> entries; // "event <name>", "save true" / "save false"
	std::string name;                 // prefix of each entry, for order across recorders
	// Run inside the callbacks, after the entry was recorded.
	std::function<void(obs_frontend_event)> eventHook;
	std::function<void(obs_data_t *, bool)> saveHook;

private:
	void record(const std::string &entry);
};

std::string eventName(obs_frontend_event event);
// The log lines that start with one of the prefixes, in order.
std::vector<std::string> logWith(const std::vector<std::string> &prefixes);
std::vector<std::string> events(const std::vector<obs_frontend_event> &sent);
