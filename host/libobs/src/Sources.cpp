// Sources: scenes and one input kind, with UUID, name, size, an atomic reference
// count split into host and client references, a showing count, a removed flag
// and private settings. A source whose count reaches zero is destroyed
// ("source_destroy"), gives its private settings back and stays behind as a
// tombstone, so pointers that tests still hold read as dead instead of dangling.
//
// Names are looked up and made unique as in libobs, in two tables: scenes in the
// main canvas's, which a removed scene leaves, and the other sources in the
// public one, which they leave when destroyed.
#include "Internal.hpp"

#include <standin/ObsStandin.hpp>

#include <QUuid>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct obs_source {
	std::string uuid;
	bool scene = false;
	std::atomic<uint32_t> color{0}; // changed by setSourceColor while the graphics thread draws
	std::atomic<long> refs{1};      // all references; the creator's host reference first
	// The part of refs that clients hold: clientRef raises both counts, hostRef only refs.
	std::atomic<long> clientRefs{0};
	std::atomic<long> showing{0};
	std::atomic<bool> removed{false};
	std::atomic<bool> destroyed{false};
	std::atomic<uint32_t> width{0};
	std::atomic<uint32_t> height{0};

	// Every name the source has had: the text handed out by obs_source_get_name
	// stays valid after a rename on another thread.
	mutable std::mutex nameMutex;
	// A deque because push_back leaves existing elements where they are, while a growing vector
	// would move them and break pointers already handed out. It has at least one entry from
	// creation on, which back() relies on.
	std::deque<std::string> names;

	const char *name() const
	{
		std::lock_guard<std::mutex> lock(nameMutex);
		return names.back().c_str();
	}

	// Made at the first obs_source_get_private_settings, or set by a collection's load.
	std::mutex privateMutex;
	obs_data_t *privateSettings = nullptr;
};

namespace {

// Not recursive, so no signal may be emitted while it is held: a callback that looks up a source
// would lock it again.
std::mutex registryMutex;
std::vector<std::unique_ptr<obs_source>> registry; // every source ever created, tombstones included

std::atomic<long> clientRefsTotal{0};
std::atomic<long> showingTotal{0};

std::mutex showingLogMutex;
std::vector<standin::ShowingCall> showingCalls;

// The number libobs gives the next source named with an empty name.
std::atomic<long long> unnamedIndex{0};

// The callbacks run on the calling thread before this returns, so the calldata can live on the
// stack.
void emitSourceSignal(const char *signal, obs_source_t *source)
{
	calldata_t data;
	calldata_init(&data);
	calldata_set_ptr(&data, "source", source);
	signal_handler_signal(obs_get_signal_handler(), signal, &data);
	calldata_free(&data);
}

// A new reference, unless the count has already reached zero.
bool tryRef(obs_source_t *source)
{
	// A failed exchange reloads count, so the loop tests for zero again. If the last reference
	// goes between load and exchange, count becomes 0 and the result is false; a plain increment
	// would revive a destroyed source.
	long count = source->refs.load();
	while (count > 0)
		if (source->refs.compare_exchange_weak(count, count + 1))
			return true;
	return false;
}

void releasePrivateSettings(obs_source_t *source)
{
	obs_data_t *settings = nullptr;
	{
		std::lock_guard<std::mutex> lock(source->privateMutex);
		std::swap(settings, source->privateSettings);
	}
	obs_data_release(settings);
}

void dropRef(obs_source_t *source)
{
	long after = --source->refs;
	if (after == 0) {
		source->destroyed = true;
		emitSourceSignal("source_destroy", source);
		releasePrivateSettings(source);
	} else if (after < 0) {
		blog(LOG_ERROR, "[standin] refs: '%s' released after it was destroyed", source->name());
	}
}

obs_source_t *createSource(const char *name, bool scene, uint32_t width, uint32_t height, uint32_t color,
			   const char *uuid = nullptr)
{
	auto source = std::make_unique<obs_source>();
	// A null or empty uuid gets a random one.
	source->uuid =
		uuid && *uuid ? std::string(uuid) : QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
	source->scene = scene;
	source->color = color;
	source->width = width;
	source->height = height;
	source->names.push_back(name ? name : "");
	// Taken before the move empties the unique_ptr; it stays valid as the registry grows, since
	// only the owning pointers move.
	obs_source_t *created = source.get();
	{
		std::lock_guard<std::mutex> lock(registryMutex);
		registry.push_back(std::move(source));
	}
	// Emitted after the lock is released, with the source already registered, so a callback can
	// find it by uuid.
	emitSourceSignal("source_create", created);
	return created;
}

template <typename Match> obs_source_t *findClientRef(Match match)
{
	// Searches in creation order, so the oldest live match wins. The destroyed flag only filters;
	// clientRef decides, and gives null if the last reference goes in between.
	std::lock_guard<std::mutex> lock(registryMutex);
	for (auto &source : registry)
		if (!source->destroyed && match(source.get()))
			return standin::clientRef(source.get());
	return nullptr;
}

// Whether the source's name is in its name table (see the top of this file).
bool named(const obs_source_t *source)
{
	return !source->destroyed && !(source->scene && source->removed);
}

// Whether another source of the renamed one's table has the name. Called with registryMutex held.
bool nameTaken(const obs_source_t *renamed, const std::string &name)
{
	for (auto &other : registry)
		if (other.get() != renamed && other->scene == renamed->scene && named(other.get()) &&
		    name == other->name())
			return true;
	return false;
}

// The name libobs gives a source renamed to `name`: an empty one becomes
// "__unnamed0000", "__unnamed0001", ...; one its table has already gets " 2",
// " 3", ... Called with registryMutex held.
std::string uniqueName(const obs_source_t *renamed, const std::string &name)
{
	if (name.empty()) {
		char unnamed[32];
		std::snprintf(unnamed, sizeof unnamed, "__unnamed%04lld", unnamedIndex++);
		return unnamed;
	}
	if (!nameTaken(renamed, name))
		return name;
	std::string unique;
	for (int suffix = 2; nameTaken(renamed, unique = name + " " + std::to_string(suffix)); ++suffix) {
	}
	blog(LOG_WARNING, "Attempted to rename context to duplicate name \"%s\"! New name has been changed to \"%s\"",
	     name.c_str(), unique.c_str());
	return unique;
}

// Gives the source its new name; returns the one it had.
std::string assignName(obs_source_t *source, const std::string &name)
{
	std::lock_guard<std::mutex> lock(source->nameMutex);
	std::string previous = source->names.back();
	source->names.push_back(name);
	return previous;
}

// "source_rename" on the calling thread, after the rename.
void emitRename(obs_source_t *source, const std::string &newName, const std::string &previous)
{
	calldata_t data;
	calldata_init(&data);
	calldata_set_ptr(&data, "source", source);
	calldata_set_string(&data, "new_name", newName.c_str());
	calldata_set_string(&data, "prev_name", previous.c_str());
	signal_handler_signal(obs_get_signal_handler(), "source_rename", &data);
	calldata_free(&data);
}

void logShowing(obs_source_t *source, bool increment, long countAfter)
{
	// The name is read with this lock held, so the order is showingLogMutex, then nameMutex; code
	// holding nameMutex must not log. The count is passed in because another thread may have
	// changed it since.
	std::lock_guard<std::mutex> lock(showingLogMutex);
	showingCalls.push_back({source->name(), increment, countAfter});
}

} // namespace

namespace standin {

obs_source_t *createScene(const char *name, uint32_t width, uint32_t height, uint32_t color)
{
	return createSource(name, true, width, height, color);
}

obs_source_t *createSceneWithUuid(const char *uuid, const char *name, uint32_t width, uint32_t height, uint32_t color)
{
	return createSource(name, true, width, height, color, uuid);
}

obs_source_t *createInput(const char *name, uint32_t width, uint32_t height, uint32_t color)
{
	return createSource(name, false, width, height, color);
}

obs_source_t *hostRef(obs_source_t *source)
{
	return source && tryRef(source) ? source : nullptr;
}

void hostRelease(obs_source_t *source)
{
	if (source)
		dropRef(source);
}

obs_source_t *clientRef(obs_source_t *source)
{
	// The tallies rise only once the reference is won. A new source has refs 1; clientRef makes it
	// refs 2 and clientRefs 1, and obs_source_release takes both back.
	if (!source || !tryRef(source))
		return nullptr;
	source->clientRefs++;
	clientRefsTotal++;
	return source;
}

void removeSource(obs_source_t *source)
{
	// The exchange lets one caller through, so the signal fires once for a source. References stay
	// as they are: holders still have to release theirs.
	if (!source || source->removed.exchange(true))
		return;
	emitSourceSignal("source_remove", source);
}

void renameSource(obs_source_t *source, const char *newName)
{
	if (!source || !newName)
		return;
	const std::string previous = assignName(source, newName);
	emitRename(source, newName, previous);
}

void setPrivateSettings(obs_source_t *source, obs_data_t *settings)
{
	if (!source)
		return;
	obs_data_addref(settings);
	{
		std::lock_guard<std::mutex> lock(source->privateMutex);
		std::swap(settings, source->privateSettings);
	}
	obs_data_release(settings);
}

void setSourceSize(obs_source_t *source, uint32_t width, uint32_t height)
{
	if (!source)
		return;
	source->width = width;
	source->height = height;
}

void setSourceColor(obs_source_t *source, uint32_t argb)
{
	if (source)
		source->color = argb;
}

uint32_t sourceColor(obs_source_t *source)
{
	return source ? source->color.load() : 0;
}

long refCount(obs_source_t *source)
{
	return source ? source->refs.load() : 0;
}

long clientRefCount(obs_source_t *source)
{
	return source ? source->clientRefs.load() : 0;
}

long showingCount(obs_source_t *source)
{
	return source ? source->showing.load() : 0;
}

std::vector<ShowingCall> showingLog()
{
	std::lock_guard<std::mutex> lock(showingLogMutex);
	return showingCalls;
}

void clearShowingLog()
{
	std::lock_guard<std::mutex> lock(showingLogMutex);
	// Empties the log only; the showing counts stand.
	showingCalls.clear();
}

} // namespace standin

namespace standin::detail {

long clientSourceRefs()
{
	return clientRefsTotal;
}

long clientShowing()
{
	return showingTotal;
}

} // namespace standin::detail

/* ---- The libobs source API ------------------------------------------------ */

obs_source_t *obs_source_get_ref(obs_source_t *source)
{
	return standin::clientRef(source);
}

void obs_source_release(obs_source_t *source)
{
	if (!source)
		return;
	if (--source->clientRefs < 0)
		blog(LOG_ERROR, "[standin] refs: obs_source_release of '%s' without a client reference",
		     source->name());
	// The client tallies fall before dropRef, so source_destroy callbacks already see them without
	// this reference.
	clientRefsTotal--;
	dropRef(source);
}

obs_source_t *obs_get_source_by_uuid(const char *uuid)
{
	if (!uuid)
		return nullptr;
	// The result carries a client reference, which the caller gives back with obs_source_release.
	return findClientRef([uuid](obs_source_t *source) { return source->uuid == uuid; });
}

// Inputs' table first, then the scenes', as libobs looks names up.
obs_source_t *obs_get_source_by_name(const char *name)
{
	if (!name)
		return nullptr;
	for (bool scenes : {false, true}) {
		obs_source_t *found = findClientRef([name, scenes](obs_source_t *source) {
			return source->scene == scenes && named(source) && std::strcmp(source->name(), name) == 0;
		});
		if (found)
			return found;
	}
	return nullptr;
}

const char *obs_source_get_uuid(const obs_source_t *source)
{
	return source ? source->uuid.c_str() : nullptr;
}

const char *obs_source_get_name(const obs_source_t *source)
{
	return source ? source->name() : nullptr;
}

// As libobs: a name the source has already changes nothing; an empty one or one
// its table has already is made unique (uniqueName); a removed scene, which has
// left its canvas, keeps its name. libobs looks a null name up in its name
// table, which crashes: here it is refused with an error.
void obs_source_set_name(obs_source_t *source, const char *name)
{
	if (!source)
		return;
	if (source->destroyed) {
		blog(LOG_ERROR, "[standin] refs: obs_source_set_name on destroyed '%s'", source->name());
		return;
	}
	if (!name) {
		blog(LOG_ERROR, "[standin] obs_source_set_name: a null name for '%s' crashes libobs", source->name());
		return;
	}
	std::string given, previous;
	{
		std::lock_guard<std::mutex> lock(registryMutex);
		if ((*name && std::strcmp(name, source->name()) == 0) || (source->scene && source->removed))
			return;
		given = uniqueName(source, name);
		previous = assignName(source, given);
	}
	emitRename(source, given, previous);
}

// The same object on every call, made empty at the first; a new reference each time.
obs_data_t *obs_source_get_private_settings(obs_source_t *source)
{
	if (!source)
		return nullptr;
	if (source->destroyed) {
		blog(LOG_ERROR, "[standin] refs: obs_source_get_private_settings on destroyed '%s'", source->name());
		return nullptr;
	}
	std::lock_guard<std::mutex> lock(source->privateMutex);
	if (!source->privateSettings)
		source->privateSettings = obs_data_create();
	obs_data_addref(source->privateSettings);
	return source->privateSettings;
}

bool obs_source_is_scene(const obs_source_t *source)
{
	return source && source->scene;
}

bool obs_source_removed(const obs_source_t *source)
{
	return source && source->removed;
}

uint32_t obs_source_get_width(obs_source_t *source)
{
	return source ? source->width.load() : 0;
}

uint32_t obs_source_get_height(obs_source_t *source)
{
	return source ? source->height.load() : 0;
}

bool obs_source_showing(const obs_source_t *source)
{
	return source && source->showing > 0;
}

void obs_source_inc_showing(obs_source_t *source)
{
	if (!source)
		return;
	if (source->destroyed)
		blog(LOG_ERROR, "[standin] showing: obs_source_inc_showing on destroyed '%s'", source->name());
	// The value from this increment is what gets logged, so simultaneous calls log different
	// counts.
	long after = ++source->showing;
	showingTotal++;
	logShowing(source, true, after);
}

void obs_source_dec_showing(obs_source_t *source)
{
	if (!source)
		return;
	long count = source->showing.load();
	// Checks and decrements as one step, so the count cannot fall below zero here: of two
	// simultaneous calls at count 1, one stores 0 and the other reloads 0 and takes the error
	// path.
	do {
		if (count <= 0) {
			blog(LOG_ERROR, "[standin] showing: obs_source_dec_showing on '%s' that is not showing",
			     source->name());
			// A refused call is logged with the count unchanged, and showingTotal stays as it is.
			logShowing(source, false, count);
			return;
		}
	} while (!source->showing.compare_exchange_weak(count, count - 1));
	showingTotal--;
	logShowing(source, false, count - 1);
}
