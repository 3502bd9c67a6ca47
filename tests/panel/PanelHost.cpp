#include "PanelHost.hpp"

#include <QMainWindow>
#include <QTest>

PanelHost::PanelHost(Module module, Shape shape)
{
	standin::HostOptions options;
	if (module == Module::Load) {
		options.modulePath = VANTELO_MODULE_PATH;
		options.moduleDataPath = VANTELO_DATA_PATH;
	}
	options.configDir = configDir.path().toStdString();
	options.startGraphics = false;
	options.shapeWindow = [this, shape](QMainWindow *mainWindow) {
		found = HostPieces::find(mainWindow);
		if (shape)
			shape(found);
		shaped = HostSnapshot::take(found);
	};
	running = std::make_unique<standin::Host>(options);
	moduleLoaded = running->start();
}

PanelHost::~PanelHost()
{
	// Ends the host while all members still exist; by declaration order the snapshot and the
	// pieces would otherwise go first.
	running.reset();
}

void PanelHost::activate()
{
	QMainWindow *window = running->mainWindow();
	window->activateWindow();
	if (!QTest::qWaitForWindowActive(window))
		qWarning("the main window did not become active");
}
