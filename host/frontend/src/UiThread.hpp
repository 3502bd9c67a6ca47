#pragma once

// Thread checks of the frontend calls: the real host answers them on its
// user-interface thread only.

namespace standin::frontend {

// Returns true on the user-interface thread. Otherwise logs
// "[standin] thread: <call> called off the UI thread" at LOG_ERROR, counts a
// violation and returns false; the caller then does nothing.
bool checkUiThread(const char *call);
int threadViolations();
void resetThreadViolations();

} // namespace standin::frontend
