// A module that logs each entry point the host calls, so the tests can read the
// order back from the host's log after the module is gone.
#include <obs-module.h>

OBS_DECLARE_MODULE()

static lookup_t *lookup = nullptr;

bool obs_module_load(void)
{
	const char *greeting = "(none)";
	text_lookup_getstr(lookup, "Greeting", &greeting);
	blog(LOG_INFO, "[test-module] load greeting=%s", greeting);

	// A file named "fail-load" in the data folder makes the load fail.
	char *failMarker = obs_module_file("fail-load");
	bool ok = !failMarker;
	bfree(failMarker);
	return ok;
}

void obs_module_unload(void)
{
	blog(LOG_INFO, "[test-module] unload");
}

void obs_module_set_locale(const char *locale)
{
	if (lookup)
		text_lookup_destroy(lookup);
	lookup = obs_module_load_locale(obs_current_module(), "en-US", locale);
	blog(LOG_INFO, "[test-module] set_locale %s module=%s", locale, obs_current_module() ? "set" : "null");
}

void obs_module_free_locale(void)
{
	text_lookup_destroy(lookup);
	lookup = nullptr;
	blog(LOG_INFO, "[test-module] free_locale");
}
