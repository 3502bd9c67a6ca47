#pragma once

#include "HostFixture.hpp"
#include "HostPieces.hpp"
#include "HostSnapshot.hpp"

// The stand-in host for one test, with the real module or without it, and its
// main window optionally misshapen before the module would load. The pieces and
// the snapshot are taken on the shaped window just before that point.
class PanelHostTest : public HostFixture {
protected:
	virtual bool loadModule() const { return true; }
	virtual void shapeHost(const HostPieces &) {}

	standin::HostOptions hostOptions() override;

	const HostPieces &pieces() const { return found; }
	const HostSnapshot &beforeLoad() const { return shaped; }
	// Makes the main window the active window, as keyboard shortcuts need.
	void activateMainWindow();

private:
	HostPieces found;
	HostSnapshot shaped;
};
