#pragma once

// What the parts of the libobs stand-in share with one another; not for the
// frontend stand-in or the tests (they use standin/ObsStandin.hpp).

#include <obs.h>

namespace standin::detail {

// Core: logs "[standin] thread: <call> called off the UI thread" at LOG_ERROR and
// counts a violation when the calling thread is not the UI thread.
void checkUiThread(const char *call);
// Core: the channel-0 output source with a new host reference, or null.
// Release with standin::hostRelease.
obs_source_t *outputSourceRef();

// Graphics: live displays and registered draw callbacks, for the accounting.
long liveDisplays();
long liveDrawCallbacks();

} // namespace standin::detail
