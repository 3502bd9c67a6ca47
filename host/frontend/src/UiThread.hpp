#pragma once

// Thread checks of the frontend calls: the real host answers them on its
// user-interface thread only.

#include <functional>

namespace standin::frontend {

// Returns true on the user-interface thread. Otherwise logs
// "[standin] thread: <call> called off the UI thread" at LOG_ERROR, counts a
// violation and returns false; the caller then does nothing.
bool checkUiThread(const char *call);
int threadViolations();
void resetThreadViolations();

// Makes the queue that postToUiThread fills ready to be drained on this, the
// user-interface thread; a host calls it as it is made. Later calls do nothing.
void openUiWorkQueue();

// Runs `work` later on the user-interface thread; safe from any thread. The
// work is handed over under a lock that the draining thread takes too, so the
// order of the two threads is one the thread build can see (Qt's own event
// queue is not built with it). Dropped once the application object is gone.
void postToUiThread(std::function<void()> work);

} // namespace standin::frontend
