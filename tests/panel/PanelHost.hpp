#pragma once

#include "HostPieces.hpp"
#include "HostSnapshot.hpp"

#include <standin/Host.hpp>

#include <QTemporaryDir>

#include <functional>
#include <memory>

// A running stand-in host, optionally with a misshapen Scenes panel and with
// the real module loaded into it. The pieces and the snapshot are taken on the
// shaped main window just before the module would load.
class PanelHost {
public:
	using Shape = std::function<void(const HostPieces &)>;
	enum class Module { None, Load };

	explicit PanelHost(Module module, Shape shape = {});
	~PanelHost();

	standin::Host &host() { return *running; }
	const HostPieces &pieces() const { return found; }
	const HostSnapshot &beforeLoad() const { return shaped; }
	bool loaded() const { return moduleLoaded; }
	// Makes the main window the active window, as shortcuts need.
	void activate();

private:
	QTemporaryDir configDir;
	std::unique_ptr<standin::Host> running;
	HostPieces found;
	HostSnapshot shaped;
	bool moduleLoaded = false;
};
