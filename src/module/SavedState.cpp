/*
 * Passes the host's save and load calls to the dock, and a view switch to both the dock and the
 * stored preference.
 */
#include "SavedState.hpp"
#include "ModuleState.hpp"
#include "UserPreferences.hpp"

#include "dock/Vantelo.hpp"

#include <obs-frontend-api.h>

void onSaveOrLoad(obs_data_t *saveData, bool saving, void *)
{
	if (!dockInstance || shuttingDown)
		return;
	if (saving)
		dockInstance->saveState(saveData);
	else
		dockInstance->loadState(saveData);
}

void onLivePreviewChanged(bool on)
{
	if (dockInstance)
		dockInstance->setActive(on);

	config_t *config = obs_frontend_get_user_config();
	if (!config)
		return;
	// At startup the stored value itself switches the view, so an equal value needs no file write.
	if (config_get_bool(config, preferenceSection, "LivePreview") == on)
		return;

	config_set_bool(config, preferenceSection, "LivePreview", on);
	savePreferences(config, "[Vantelo] Could not save the scene layout preference");
}
