#include "VanteloModule.hpp"
#include "VanteloVersion.hpp"

#include <obs-module.h>

// The interface version this module is built for (33.0.0), whatever version
// the development headers at hand carry.
#define VANTELO_API_VER MAKE_SEMANTIC_VERSION(VANTELO_OBS_MAJOR, VANTELO_OBS_MINOR, VANTELO_OBS_PATCH)

#pragma push_macro("LIBOBS_API_VER")
#undef LIBOBS_API_VER
// OBS_DECLARE_MODULE reports LIBOBS_API_VER to the host as the module's version, so it is replaced
// for that one expansion.
#define LIBOBS_API_VER VANTELO_API_VER
OBS_DECLARE_MODULE()
#pragma pop_macro("LIBOBS_API_VER")

OBS_MODULE_USE_DEFAULT_LOCALE("vantelo", "en-US")
OBS_MODULE_AUTHOR("Vantelo contributors")

// The module's one piece of state: created at load, deleted at unload and
// never otherwise. A process that ends without unloading the module (the host
// always unloads it) must run no teardown from its static destructors, after
// the host's own statics and the application have gone.
static VanteloModule *loadedModule = nullptr;

const char *obs_module_name(void)
{
	return "Vantelo";
}

const char *obs_module_description(void)
{
	return "Live previews in the OBS Scenes panel";
}

bool obs_module_load(void)
{
	if (obs_get_version() < VANTELO_API_VER)
		return false;
	loadedModule = VanteloModule::create().release();
	if (!loadedModule)
		return false;
	blog(LOG_INFO, "[Vantelo] " VANTELO_VERSION " integrated with the Scenes panel");
	return true;
}

void obs_module_unload(void)
{
	delete loadedModule;
	loadedModule = nullptr;
}
