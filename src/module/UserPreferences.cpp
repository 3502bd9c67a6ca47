/*
 * Saves through a temporary file, so a failed write spares the old one.
 */
#include "UserPreferences.hpp"

#include <obs.h>

void savePreferences(config_t *config, const char *failure)
{
	if (config_save_safe(config, "tmp", nullptr) != CONFIG_SUCCESS)
		blog(LOG_WARNING, "%s", failure);
}
