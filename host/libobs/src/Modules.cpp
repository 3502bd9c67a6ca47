// Modules, opened as the host opens them: the library with dlopen, its entry
// points by their plain names, then pointer, locale and load; at the end unload,
// free locale and dlclose. The handle answers the module's paths.
#include "Internal.hpp"

#include <standin/ObsStandin.hpp>

#include <obs-module.h>
#include <util/text-lookup.h>

#include <dlfcn.h>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// One opened module: its paths, its dlopen handle and the entry points found in it. The function
// pointers lead into the library, so they are valid only until closeModule calls dlclose.
struct obs_module {
	std::string binaryPath;
	std::string dataPath;
	std::string fileName; // the binary's file name
	std::string name;     // the file name without its extension
	void *library = nullptr;
	bool loaded = false;

	bool (*load)(void) = nullptr;
	void (*unload)(void) = nullptr;
	void (*setPointer)(obs_module_t *) = nullptr;
	uint32_t (*version)(void) = nullptr;
	void (*setLocale)(const char *) = nullptr;
	void (*freeLocale)(void) = nullptr;
	const char *(*moduleName)(void) = nullptr;
	const char *(*description)(void) = nullptr;
	const char *(*author)(void) = nullptr;
};

namespace {

// Leaves function null when the library has no such symbol; callers test for that before using an
// optional entry point.
template <typename Function> void resolve(void *library, const char *name, Function &function)
{
	function = reinterpret_cast<Function>(dlsym(library, name));
}

// True for a regular file or a link to one; a directory or a failed stat gives false.
bool fileExists(const std::string &path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Guards openModules and currentLocale. It is not recursive, so no module code may be called with
// it held: a module that asks for the locale would lock it again.
std::mutex modulesMutex;
std::vector<obs_module_t *> openModules;
std::string currentLocale = "en-US";

std::string localeFile(obs_module_t *module, const char *locale)
{
	return module->dataPath + "/locale/" + locale + ".ini";
}

} // namespace

int obs_open_module(obs_module_t **module, const char *path, const char *data_path)
{
	if (!module || !path)
		return MODULE_ERROR;
	*module = nullptr;

	// RTLD_NOW makes unresolved functions fail here instead of at a later call. RTLD_LOCAL keeps
	// the module's symbols from resolving those of libraries loaded later, as modules share entry
	// point names.
	void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (!library) {
		blog(LOG_WARNING, "Module '%s' not loaded: %s", path, dlerror());
		return MODULE_FAILED_TO_OPEN;
	}

	auto *opened = new obs_module;
	opened->library = library;
	opened->binaryPath = path;
	opened->dataPath = data_path ? data_path : "";
	// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
	// file name.
	std::string file = opened->binaryPath.substr(opened->binaryPath.find_last_of('/') + 1);
	opened->fileName = file;
	// Cut at the first dot: "sample.so" gives "sample", and "my.sample.so" gives "my".
	opened->name = file.substr(0, file.find('.'));

	resolve(library, "obs_module_load", opened->load);
	resolve(library, "obs_module_unload", opened->unload);
	resolve(library, "obs_module_set_pointer", opened->setPointer);
	resolve(library, "obs_module_ver", opened->version);
	resolve(library, "obs_module_set_locale", opened->setLocale);
	resolve(library, "obs_module_free_locale", opened->freeLocale);
	resolve(library, "obs_module_name", opened->moduleName);
	resolve(library, "obs_module_description", opened->description);
	resolve(library, "obs_module_author", opened->author);

	// These three are required, the others may stay null. For the version only its presence is
	// tested here.
	if (!opened->load || !opened->setPointer || !opened->version) {
		blog(LOG_WARNING, "Module '%s' is missing a required export", path);
		dlclose(library);
		delete opened;
		return MODULE_MISSING_EXPORTS;
	}

	// The module gets its handle before the locale call and before load, both of which may need it
	// to find the module's files.
	opened->setPointer(opened);
	if (opened->setLocale)
		opened->setLocale(obs_get_locale());
	{
		std::lock_guard<std::mutex> lock(modulesMutex);
		openModules.push_back(opened);
	}
	*module = opened;
	return MODULE_SUCCESS;
}

// Calls load once it is needed and remembers success, so a second call returns true without
// loading again. After a failure the module stays open and a later call tries load again.
bool obs_init_module(obs_module_t *module)
{
	if (!module)
		return false;
	if (module->loaded)
		return true;
	module->loaded = module->load();
	if (!module->loaded)
		blog(LOG_WARNING, "Failed to initialize module '%s'", module->fileName.c_str());
	return module->loaded;
}

const char *obs_get_locale(void)
{
	std::lock_guard<std::mutex> lock(modulesMutex);
	return currentLocale.c_str();
}

// Every open module gets the new locale, as in libobs.
void obs_set_locale(const char *newLocale)
{
	std::vector<obs_module_t *> modules;
	{
		std::lock_guard<std::mutex> lock(modulesMutex);
		currentLocale = newLocale ? newLocale : "en-US";
		// Copied so that the loop runs without the mutex, which obs_get_locale takes for each
		// module.
		modules = openModules;
	}
	for (obs_module_t *module : modules)
		if (module->setLocale)
			module->setLocale(obs_get_locale());
}

const char *obs_get_module_data_path(obs_module_t *module)
{
	return module ? module->dataPath.c_str() : nullptr;
}

// The caller owns the returned path and frees it with bfree; null means there is no such regular
// file.
char *obs_find_module_file(obs_module_t *module, const char *file)
{
	if (!module || !file)
		return nullptr;
	std::string path = module->dataPath + "/" + file;
	return fileExists(path) ? bstrdup(path.c_str()) : nullptr;
}

// The default locale's texts, overridden by the chosen locale's where it has them.
lookup_t *obs_module_load_locale(obs_module_t *module, const char *default_locale, const char *locale)
{
	if (!module || !default_locale) {
		blog(LOG_WARNING, "obs_module_load_locale: invalid arguments");
		return nullptr;
	}
	// The default file is compulsory, the chosen one optional. With en-US and de-DE, a missing
	// de-DE.ini costs a warning and leaves the en-US texts, while a missing en-US.ini returns
	// null.
	std::string defaultFile = localeFile(module, default_locale);
	lookup_t *lookup = fileExists(defaultFile) ? text_lookup_create(defaultFile.c_str()) : nullptr;
	if (!lookup) {
		blog(LOG_WARNING, "Failed to find locale/%s.ini for '%s'", default_locale, module->name.c_str());
		return nullptr;
	}
	// Compared without regard to case, so "en-us" does not load the en-US file a second time.
	if (!locale || strcasecmp(locale, default_locale) == 0)
		return lookup;

	std::string chosenFile = localeFile(module, locale);
	if (!fileExists(chosenFile))
		blog(LOG_WARNING, "Failed to find locale/%s.ini for '%s'", locale, module->name.c_str());
	else if (!text_lookup_add(lookup, chosenFile.c_str()))
		blog(LOG_WARNING, "Failed to load '%s' text for module '%s'", locale, module->name.c_str());
	return lookup;
}

namespace standin {

obs_module_t *openModule(const char *path, const char *dataPath, const char *locale, bool *loaded)
{
	detail::checkUiThread("obs_open_module");
	if (loaded)
		*loaded = false;
	// Set before opening, so the new module receives this locale at once. An unchanged locale is
	// not sent again to the modules already open.
	if (locale && strcmp(locale, obs_get_locale()) != 0)
		obs_set_locale(locale);
	obs_module_t *module = nullptr;
	if (obs_open_module(&module, path, dataPath) != MODULE_SUCCESS)
		return nullptr;
	// A failed load still returns the handle, with loaded false; the caller has to pass it to
	// closeModule all the same.
	bool ok = obs_init_module(module);
	if (loaded)
		*loaded = ok;
	return module;
}

void closeModule(obs_module_t *module)
{
	if (!module)
		return;
	detail::checkUiThread("obs_module_unload");
	// A module whose load failed gets no unload, but its locale is still freed below.
	if (module->loaded && module->unload)
		module->unload();
	module->loaded = false;
	if (module->freeLocale)
		module->freeLocale();
	{
		std::lock_guard<std::mutex> lock(modulesMutex);
		// Taken off the list before dlclose, so a later locale change does not call into an
		// unmapped library.
		openModules.erase(std::remove(openModules.begin(), openModules.end(), module), openModules.end());
	}
	dlclose(module->library);
	delete module;
}

// The address belongs to the library and must not be used after closeModule.
void *moduleSymbol(obs_module_t *module, const char *name)
{
	if (!module || !name)
		return nullptr;
	return dlsym(module->library, name);
}

} // namespace standin
