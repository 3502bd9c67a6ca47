#pragma once

// What the parts of the libobs stand-in share with one another; not for the
// frontend stand-in or the tests (they use standin/ObsStandin.hpp).

#include <obs.h>

#include <string>

namespace standin::detail {

// Core: logs "[standin] thread: <call> called off the UI thread" at LOG_ERROR and
// counts a violation when the calling thread is not the UI thread.
void checkUiThread(const char *call);
// Core: the channel-0 output source with a new host reference, or null.
// Release with standin::hostRelease.
obs_source_t *outputSourceRef();

// Core: what is live right now, for the accounting.
long clientSourceRefs();        // client source references not yet released
long clientShowing();           // showing references not yet dropped
long liveDataObjects();         // obs_data_t objects
long liveDataArrays();          // obs_data_array_t objects
long liveLookups();             // text lookups
long globalSignalConnections(); // connections on the global signal handler

// Text: a line of an ini file without its leading and trailing blanks.
std::string trim(const std::string &text);

// Graphics: live displays and registered draw callbacks, for the accounting.
long liveDisplays();
long liveDrawCallbacks();
long liveRenderedCallbacks(); // main rendered callbacks still registered
long liveTickCallbacks();     // tick callbacks still registered
long liveGraphicsObjects();   // texture renders and stage surfaces not yet destroyed

} // namespace standin::detail
