// Signal handlers, and the global one that libobs owns. Each signal has its own
// recursive lock, held while its callbacks run: a disconnect from another thread
// waits until running callbacks have returned, and a callback may disconnect
// itself (or anything else on that signal) from within.
//
// As in libobs: a plain connect of a callback and data already connected adds
// nothing, while signal_handler_connect_ref (what obs.hpp's OBSSignal uses)
// always adds an entry and holds a reference on the handler until that entry is
// disconnected; a disconnect removes the first matching entry. The host's own
// connections (standin::hostConnect) are not counted as a client's.
#include "Internal.hpp"

#include <standin/ObsStandin.hpp>

#include <callback/signal.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Connection {
	signal_callback_t callback;
	void *data;
	bool removed;
	bool keepRef; // connected with signal_handler_connect_ref: holds a handler reference
	bool counted; // a client's connection, counted in signal_handler::connections
};

struct Signal {
	std::string name;
	std::recursive_mutex mutex;
	std::vector<Connection> connections;
	int signalling = 0; // nesting depth of signal_handler_signal on this signal
};

} // namespace

struct signal_handler {
	std::mutex mutex; // guards the list of signals
	std::vector<std::unique_ptr<Signal>> signals;
	std::atomic<long> connections{0};
	std::atomic<long> refs{1}; // the creator's, plus one per signal_handler_connect_ref entry
};

namespace {

// The signals that libobs declares on its global handler.
const char *globalSignals[] = {
	"void source_create(ptr source)",
	"void source_destroy(ptr source)",
	"void source_remove(ptr source)",
	"void source_update(ptr source)",
	"void source_save(ptr source)",
	"void source_load(ptr source)",
	"void source_activate(ptr source)",
	"void source_deactivate(ptr source)",
	"void source_show(ptr source)",
	"void source_hide(ptr source)",
	"void source_rename(ptr source, string new_name, string prev_name)",
	"void source_volume(ptr source, in out float volume)",
	"void source_transition_start(ptr source)",
	"void source_transition_video_stop(ptr source)",
	"void source_transition_stop(ptr source)",
	"void channel_change(int channel, in out ptr source, ptr prev_source)",
	"void hotkey_layout_change()",
	"void hotkey_register(ptr hotkey)",
	"void hotkey_unregister(ptr hotkey)",
	"void hotkey_bindings_changed(ptr hotkey)",
	nullptr,
};

signal_handler_t *globalHandler()
{
	static signal_handler_t *handler = [] {
		signal_handler_t *created = signal_handler_create();
		signal_handler_add_array(created, globalSignals);
		return created;
	}();
	return handler;
}

// The name in a declaration such as "void name(ptr source)".
std::string declaredName(const char *decl)
{
	std::string text(decl);
	size_t open = text.find('(');
	std::string head = text.substr(0, open);
	size_t space = head.find_last_of(" \t");
	std::string name = space == std::string::npos ? head : head.substr(space + 1);
	return name;
}

Signal *findSignal(signal_handler_t *handler, const char *name)
{
	std::lock_guard<std::mutex> lock(handler->mutex);
	for (auto &signal : handler->signals)
		if (signal->name == name)
			return signal.get();
	return nullptr;
}

// The callback running on this thread, for signal_handler_remove_current.
struct Current {
	signal_handler_t *handler;
	Signal *signal;
	size_t index;
};
thread_local Current *currentCallback = nullptr;

} // namespace

namespace standin::detail {

long globalSignalConnections()
{
	return globalHandler()->connections;
}

} // namespace standin::detail

signal_handler_t *obs_get_signal_handler(void)
{
	return globalHandler();
}

signal_handler_t *signal_handler_create(void)
{
	return new signal_handler;
}

namespace {

void dropHandlerRefs(signal_handler_t *handler, long count)
{
	if (count > 0 && handler->refs.fetch_sub(count) == count)
		delete handler;
}

} // namespace

bool signal_handler_add(signal_handler_t *handler, const char *signal_decl)
{
	if (!handler || !signal_decl)
		return false;
	std::string name = declaredName(signal_decl);
	if (name.empty()) {
		blog(LOG_ERROR, "signal_handler_add: invalid declaration '%s'", signal_decl);
		return false;
	}
	std::lock_guard<std::mutex> lock(handler->mutex);
	for (auto &signal : handler->signals) {
		if (signal->name == name) {
			blog(LOG_WARNING, "signal_handler_add: signal '%s' exists", name.c_str());
			return false;
		}
	}
	auto signal = std::make_unique<Signal>();
	signal->name = name;
	handler->signals.push_back(std::move(signal));
	return true;
}

namespace {

void connectCallback(signal_handler_t *handler, const char *signal, signal_callback_t callback, void *data,
		     bool keepRef, bool counted = true)
{
	if (!handler || !signal || !callback)
		return;
	Signal *target = findSignal(handler, signal);
	if (!target) {
		blog(LOG_WARNING, "signal_handler_connect: signal '%s' not found", signal);
		return;
	}
	std::lock_guard<std::recursive_mutex> lock(target->mutex);
	if (keepRef)
		handler->refs++;
	auto &list = target->connections;
	const bool connected = std::any_of(list.begin(), list.end(), [&](const Connection &c) {
		return c.callback == callback && c.data == data;
	});
	if (connected && !keepRef)
		return;
	list.push_back({callback, data, false, keepRef, counted});
	if (counted)
		handler->connections++;
}

} // namespace

void signal_handler_connect(signal_handler_t *handler, const char *signal, signal_callback_t callback, void *data)
{
	connectCallback(handler, signal, callback, data, false);
}

void signal_handler_connect_ref(signal_handler_t *handler, const char *signal, signal_callback_t callback, void *data)
{
	connectCallback(handler, signal, callback, data, true);
}

void signal_handler_disconnect(signal_handler_t *handler, const char *signal, signal_callback_t callback, void *data)
{
	if (!handler || !signal || !callback)
		return;
	Signal *target = findSignal(handler, signal);
	if (!target)
		return;
	bool keepRef = false;
	{
		std::lock_guard<std::recursive_mutex> lock(target->mutex);
		auto &list = target->connections;
		auto it = std::find_if(list.begin(), list.end(),
				       [&](const Connection &c) { return c.callback == callback && c.data == data; });
		if (it == list.end())
			return;
		// While this thread is running the signal's callbacks, the list stays in
		// place; the entry goes (and its handler reference with it) at the end.
		if (target->signalling) {
			if (!it->removed && it->counted)
				handler->connections--;
			it->removed = true;
			return;
		}
		keepRef = it->keepRef;
		if (!it->removed && it->counted)
			handler->connections--;
		list.erase(it);
	}
	if (keepRef)
		dropHandlerRefs(handler, 1);
}

void signal_handler_signal(signal_handler_t *handler, const char *signal, calldata_t *params)
{
	if (!handler || !signal)
		return;
	Signal *target = findSignal(handler, signal);
	if (!target)
		return;
	std::unique_lock<std::recursive_mutex> lock(target->mutex);
	target->signalling++;
	// Callbacks connected while signalling wait for the next emission.
	size_t count = target->connections.size();
	for (size_t i = 0; i < count; i++) {
		Connection connection = target->connections[i];
		if (connection.removed)
			continue;
		Current current{handler, target, i};
		Current *outer = currentCallback;
		currentCallback = &current;
		connection.callback(connection.data, params);
		currentCallback = outer;
	}
	long droppedRefs = 0;
	if (--target->signalling == 0) {
		auto &list = target->connections;
		for (const Connection &connection : list)
			droppedRefs += connection.removed && connection.keepRef;
		list.erase(std::remove_if(list.begin(), list.end(), [](const Connection &c) { return c.removed; }),
			   list.end());
	}
	lock.unlock();
	dropHandlerRefs(handler, droppedRefs);
}

void signal_handler_connect_global(signal_handler_t *, global_signal_callback_t, void *)
{
	blog(LOG_WARNING, "[standin] signal_handler_connect_global is not supported");
}

void signal_handler_remove_current(void)
{
	Current *current = currentCallback;
	if (!current)
		return;
	Connection &connection = current->signal->connections[current->index];
	if (connection.removed)
		return;
	connection.removed = true;
	if (connection.counted)
		current->handler->connections--;
}

namespace standin {

void hostConnect(const char *signal, signal_callback_t callback, void *data)
{
	connectCallback(globalHandler(), signal, callback, data, false, false);
}

void hostDisconnect(const char *signal, signal_callback_t callback, void *data)
{
	signal_handler_disconnect(globalHandler(), signal, callback, data);
}

} // namespace standin
