#pragma once

#include <obs.h>

void onSaveOrLoad(obs_data_t *saveData, bool saving, void *privateData);
// The Scenes panel switched between its list view and the live-preview view.
void onLivePreviewChanged(bool on);
