#include "GridHost.hpp"

#include <WidgetNames.hpp>
#include <standin/ObsStandin.hpp>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>

#include <string>
#include <unistd.h>

#include <fstream>

GridHost::GridHost(int scenes, bool live)
{
	standin::HostOptions options;
	options.modulePath = VANTELO_MODULE_PATH;
	options.moduleDataPath = VANTELO_DATA_PATH;
	options.configDir = folder.path().toStdString();
	options.startGraphics = false;
	for (int i = 1; i <= scenes; ++i)
		options.defaultScenes.push_back("Scene " + std::to_string(i));
	current = std::make_unique<standin::Host>(std::move(options));
	loaded = current->start();
	if (!loaded)
		return;
	setPanelWidth(300);
	if (live)
		showLivePreview();
}

// The scroll area inside the panel that holds the tiles.
QScrollArea *GridHost::grid() const
{
	return current->scenesDock()->findChild<QScrollArea *>(QLatin1String(WidgetName::grid));
}

long GridHost::tilesInView() const
{
	QScrollArea *area = grid();
	if (!area)
		return 0;
	QWidget *viewport = area->viewport();
	long inView = 0;
	for (QWidget *tile : area->widget()->findChildren<QWidget *>(QLatin1String(WidgetName::tile))) {
		const QRect onViewport(tile->mapTo(viewport, QPoint(0, 0)), tile->size());
		inView += viewport->rect().intersects(onViewport) ? 1 : 0;
	}
	return inView;
}

GridHost::~GridHost()
{
	current->exit();
	current.reset();
	settle();
}

void GridHost::showLivePreview()
{
	for (QAction *action : current->viewModeMenu()->actions()) {
		if (action->objectName() == QLatin1String(WidgetName::livePreviewAction))
			action->trigger();
	}
	settle();
}

void GridHost::showList()
{
	current->listModeAction()->trigger();
	settle();
}

void GridHost::setPanelWidth(int width)
{
	current->mainWindow()->resizeDocks({current->scenesDock()}, {width}, Qt::Horizontal);
	settle();
}

void GridHost::settle()
{
	for (int i = 0; i < 5; ++i) {
		QCoreApplication::sendPostedEvents();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		QCoreApplication::processEvents(QEventLoop::AllEvents);
	}
}

long GridHost::displaysLive()
{
	return static_cast<long>(standin::displays().size());
}

long GridHost::displaysEnabled()
{
	long enabled = 0;
	for (const standin::DisplayInfo &info : standin::displays())
		enabled += info.enabled ? 1 : 0;
	return enabled;
}

long GridHost::residentBytes()
{
	std::ifstream statm("/proc/self/statm");
	long size = 0, resident = 0;
	statm >> size >> resident;
	return resident * sysconf(_SC_PAGESIZE);
}
