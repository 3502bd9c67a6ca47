#pragma once

#include <obs.hpp>

// Everything the module registers with the host while it is loaded: the
// frontend event callback, the save callback and the "source_rename"
// connection, made in this order by the constructor. The destructor undoes
// them in the order unload needs: the rename connection first, then the event
// callback, then the save callback. No path can leave one behind.
class HostRegistrations {
public:
	HostRegistrations();
	~HostRegistrations();
	HostRegistrations(const HostRegistrations &) = delete;
	HostRegistrations &operator=(const HostRegistrations &) = delete;

	// The host is exiting: renames stop now, and the frontend callbacks stay
	// with the host (they return at once from here on) instead of being removed
	// later, since after the exit event the module makes no call to the host.
	void leaveFrontendCallbacksAtExit();

private:
	OBSSignal sourceRename;
	bool ownsFrontendCallbacks = true;
};
