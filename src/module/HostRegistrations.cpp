/*
 * Ties the event, save and rename callbacks to one object's lifetime, with a flag deciding whether
 * the destructor still removes the frontend pair.
 */
#include "HostRegistrations.hpp"
#include "HostEvents.hpp"
#include "SavedState.hpp"

#include <obs-frontend-api.h>

HostRegistrations::HostRegistrations()
{
	obs_frontend_add_event_callback(onFrontendEvent, nullptr);
	obs_frontend_add_save_callback(onSaveOrLoad, nullptr);
	sourceRename.Connect(obs_get_signal_handler(), "source_rename", onSourceRename, nullptr);
}

HostRegistrations::~HostRegistrations()
{
	// Disconnecting waits for a rename running on another thread to return.
	sourceRename.Disconnect();
	if (!ownsFrontendCallbacks)
		return;
	obs_frontend_remove_event_callback(onFrontendEvent, nullptr);
	obs_frontend_remove_save_callback(onSaveOrLoad, nullptr);
}

void HostRegistrations::leaveFrontendCallbacksAtExit()
{
	// Leaves the destructor's own disconnect with nothing to do.
	sourceRename.Disconnect();
	ownsFrontendCallbacks = false;
}
