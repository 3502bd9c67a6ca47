#pragma once

#include <obs-frontend-api.h>

class Vantelo;

void onFrontendEvent(enum obs_frontend_event event, void *privateData);
void onSourceRename(void *privateData, calldata_t *callData);
// Lets go of the scenes held across the host's clearing of its scene data
// (SceneCleanupHold), at its end or at unload. User-interface thread.
void releaseCleanupHold();

// The dock that renames may post to, or null. Set on the user-interface thread
// right after the dock is created; cleared there as the dock is destroyed,
// whoever destroys it.
void setRenameTarget(Vantelo *dock);
