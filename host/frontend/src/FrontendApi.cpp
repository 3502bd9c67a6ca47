// The frontend API of libobs-frontend-api.so.0, answered by the running Host.
// Every call is a user-interface thread call in the real host: made from another
// thread it is logged, counted and does nothing.

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include "UiThread.hpp"

#include <QMainWindow>

#include <util/bmem.h>

#include <cstring>

using standin::Host;
using standin::frontend::checkUiThread;

namespace {

// The running host, when the call is made on the UI thread.
Host *host(const char *call)
{
	// The thread check comes first because the current host pointer may be read on the UI thread
	// only.
	if (!checkUiThread(call))
		return nullptr;
	Host *current = Host::current();
	// A host that has exited stays current until it is destroyed, so the pointer alone does not
	// show that it can answer. During exit it still counts as running while the module is told and
	// closed, so calls made from there are answered.
	if (!current || !current->running())
		return nullptr;
	// Refused calls return before this point and are not counted here.
	current->countFrontendCall(call);
	return current;
}

// A list of strings in one allocation, as the real frontend returns them: the
// pointer array, its null terminator, then the texts.
char **stringList(const std::vector<std::string> &texts)
{
	// With 8-byte pointers, the texts "A" and "Bc" need 3 * 8 bytes for the pointers and 2 + 3 for
	// the texts, 29 in all.
	size_t size = (texts.size() + 1) * sizeof(char *);
	for (const std::string &text : texts)
		size += text.size() + 1;
	// The memory comes zeroed, which already makes the last pointer slot the null terminator. The
	// caller frees the whole list with a single bfree.
	auto **list = static_cast<char **>(bzalloc(size));
	// Texts start right after the terminator: in the example "A" lies at byte 24 and "Bc" at byte
	// 26, ending at 29.
	char *cursor = reinterpret_cast<char *>(list + texts.size() + 1);
	for (size_t i = 0; i < texts.size(); ++i) {
		list[i] = cursor;
		std::memcpy(cursor, texts[i].c_str(), texts[i].size() + 1);
		cursor += texts[i].size() + 1;
	}
	return list;
}

} // namespace

extern "C" {

void *obs_frontend_get_main_window(void)
{
	Host *h = host("obs_frontend_get_main_window");
	return h ? h->mainWindow() : nullptr;
}

void *obs_frontend_get_main_window_handle(void)
{
	Host *h = host("obs_frontend_get_main_window_handle");
	QMainWindow *window = h ? h->mainWindow() : nullptr;
	// Asking for the window id makes Qt create the native window if there is none yet.
	return window ? reinterpret_cast<void *>(window->winId()) : nullptr;
}

char **obs_frontend_get_scene_names(void)
{
	Host *h = host("obs_frontend_get_scene_names");
	if (!h)
		return nullptr;
	std::vector<std::string> names;
	for (obs_source_t *scene : h->scenes())
		names.push_back(obs_source_get_name(scene));
	// With no scenes this is a list holding just the terminator; null means that the call was
	// refused.
	return stringList(names);
}

void obs_frontend_get_scenes(struct obs_frontend_source_list *sources)
{
	Host *h = host("obs_frontend_get_scenes");
	if (!h || !sources)
		return;
	// Scenes are appended in host order to whatever the caller's list already holds, so the caller
	// must have initialised it. The references put there are the caller's to release.
	for (obs_source_t *scene : h->scenes()) {
		obs_source_t *ref = standin::clientRef(scene);
		if (ref)
			da_push_back(sources->sources, &ref);
	}
}

obs_source_t *obs_frontend_get_current_scene(void)
{
	Host *h = host("obs_frontend_get_current_scene");
	// Null while there is no program scene, for example in a collection without scenes; otherwise
	// the caller releases the reference.
	return h && h->programScene() ? standin::clientRef(h->programScene()) : nullptr;
}

void obs_frontend_set_current_scene(obs_source_t *scene)
{
	Host *h = host("obs_frontend_set_current_scene");
	// The host ignores a scene that is not in its list. In studio mode this changes the program
	// directly and leaves the preview alone.
	if (h)
		h->setProgramScene(scene);
}

obs_source_t *obs_frontend_get_current_preview_scene(void)
{
	Host *h = host("obs_frontend_get_current_preview_scene");
	// The host reports no preview outside studio mode, so this is null then.
	return h && h->previewScene() ? standin::clientRef(h->previewScene()) : nullptr;
}

void obs_frontend_set_current_preview_scene(obs_source_t *scene)
{
	Host *h = host("obs_frontend_set_current_preview_scene");
	if (h)
		h->setPreviewScene(scene);
}

bool obs_frontend_preview_program_mode_active(void)
{
	Host *h = host("obs_frontend_preview_program_mode_active");
	return h && h->studioMode();
}

void obs_frontend_set_preview_program_mode(bool enable)
{
	Host *h = host("obs_frontend_set_preview_program_mode");
	// Asking for the mode that is already set does nothing and sends no event.
	if (h)
		h->setStudioMode(enable);
}

// The host's transition button: in studio mode the preview goes to program.
void obs_frontend_preview_program_trigger_transition(void)
{
	Host *h = host("obs_frontend_preview_program_trigger_transition");
	if (h)
		h->transition();
}

char **obs_frontend_get_scene_collections(void)
{
	Host *h = host("obs_frontend_get_scene_collections");
	return h ? stringList({h->currentCollection()}) : nullptr;
}

char *obs_frontend_get_current_scene_collection(void)
{
	Host *h = host("obs_frontend_get_current_scene_collection");
	// The host returns its name by value, so the text is duplicated for the caller, who frees it
	// with bfree.
	return h ? bstrdup(h->currentCollection().c_str()) : nullptr;
}

void obs_frontend_set_current_scene_collection(const char *collection)
{
	Host *h = host("obs_frontend_set_current_scene_collection");
	// The switch finishes before this returns, so the caller's own event and save callbacks run
	// inside this call. An empty name or the current collection's name changes nothing.
	if (h && collection)
		h->switchCollection(collection);
}

void obs_frontend_add_event_callback(obs_frontend_event_cb callback, void *private_data)
{
	Host *h = host("obs_frontend_add_event_callback");
	if (h && callback)
		h->addEventCallback(callback, private_data);
}

void obs_frontend_remove_event_callback(obs_frontend_event_cb callback, void *private_data)
{
	Host *h = host("obs_frontend_remove_event_callback");
	// Once the host has exited this does nothing, as the host has dropped its callbacks by then.
	if (h)
		h->removeEventCallback(callback, private_data);
}

void obs_frontend_add_save_callback(obs_frontend_save_cb callback, void *private_data)
{
	Host *h = host("obs_frontend_add_save_callback");
	if (h && callback)
		h->addSaveCallback(callback, private_data);
}

void obs_frontend_remove_save_callback(obs_frontend_save_cb callback, void *private_data)
{
	Host *h = host("obs_frontend_remove_save_callback");
	if (h)
		h->removeSaveCallback(callback, private_data);
}

void obs_frontend_save(void)
{
	Host *h = host("obs_frontend_save");
	// Save callbacks run before this returns. A request made while a collection loads or another
	// save is in progress is counted but writes nothing.
	if (h)
		h->requestSave();
}

void obs_frontend_open_projector(const char *type, int monitor, const char *geometry, const char *name)
{
	Host *h = host("obs_frontend_open_projector");
	// Arguments are passed on as they are: the host takes a null or unknown type as "Preview" and
	// ignores a source or scene name it cannot find.
	if (h)
		h->openProjector(type, monitor, geometry, name);
}

void obs_frontend_take_source_screenshot(obs_source_t *source)
{
	Host *h = host("obs_frontend_take_source_screenshot");
	if (h)
		h->takeSourceScreenshot(source);
}

void obs_frontend_open_source_filters(obs_source_t *source)
{
	Host *h = host("obs_frontend_open_source_filters");
	if (h)
		h->openSourceFilters(source);
}

config_t *obs_frontend_get_user_config(void)
{
	Host *h = host("obs_frontend_get_user_config");
	// The configuration stays the host's, which saves and closes it at exit, so callers must not
	// close it. It is null when the host runs without one or could not open it.
	return h ? h->userConfig() : nullptr;
}

} // extern "C"
