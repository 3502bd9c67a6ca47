#pragma once

#include <QPointer>

#include <atomic>

class ScenePanel;
class Vantelo;

// Module-wide state. The handles are weak: the dock belongs to its Qt parent
// until teardown deletes it, the panel to this module. Both are written and read
// on the user-interface thread only; the rename handler, which runs on any
// thread, goes through HostEvents' own gate instead.
extern QPointer<Vantelo> dockInstance;
extern QPointer<ScenePanel> scenePanel;
// Set by the host's exit event; from then on the callbacks do nothing and unload
// makes no call to the host.
extern std::atomic<bool> shuttingDown;

// Ends the module's host registrations (HostRegistrations): at unload all of
// them; at the host's exit the rename connection only, the frontend callbacks
// staying with the host. Safe when they have ended already.
void endHostRegistrations(bool hostExiting);

// Deletes the panel (handing the Scenes panel back to the host), then shuts the
// dock down and deletes it. Safe when either is already gone, and a second time.
void teardownPlugin();
