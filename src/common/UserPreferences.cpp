/*
 * Reads and writes preferences in the host's user configuration, which is fetched anew on each
 * call. The store functions compare first and save only a change.
 */
#include "common/UserPreferences.hpp"

#include <obs-frontend-api.h>
#include <obs.h>

void savePreferences(config_t *config, const char *failure)
{
	// Written to a temporary file first, so a failed write does not leave the real file half
	// written.
	if (config_save_safe(config, "tmp", nullptr) != CONFIG_SUCCESS)
		blog(LOG_WARNING, "%s", failure);
}

const char *readPreferenceText(const char *key)
{
	config_t *config = obs_frontend_get_user_config();
	return config ? config_get_string(config, preferenceSection, key) : nullptr;
}

void storePreferenceText(const char *key, const char *text, const char *failure)
{
	config_t *config = obs_frontend_get_user_config();
	if (!config)
		return;
	const char *stored = config_get_string(config, preferenceSection, key);
	if (stored && std::strcmp(stored, text) == 0)
		return;
	config_set_string(config, preferenceSection, key, text);
	savePreferences(config, failure);
}

bool readPreferenceFlag(const char *key)
{
	config_t *config = obs_frontend_get_user_config();
	// A default value alone does not count as stored and reads as false.
	return config && config_has_user_value(config, preferenceSection, key) &&
	       config_get_bool(config, preferenceSection, key);
}

void storePreferenceFlag(const char *key, bool on, const char *failure)
{
	config_t *config = obs_frontend_get_user_config();
	if (!config)
		return;
	// Without a stored value even false is written, although it already reads as false.
	if (config_has_user_value(config, preferenceSection, key) &&
	    config_get_bool(config, preferenceSection, key) == on)
		return;
	config_set_bool(config, preferenceSection, key, on);
	savePreferences(config, failure);
}
