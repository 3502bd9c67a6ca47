#include "GridHost.hpp"

#include <standin/ObsStandin.hpp>
#include <obs.h>
#include <support/EventPump.hpp>
#include <support/HostStart.hpp>
#include <support/PanelPieces.hpp>

#include <QCoreApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>

#include <string>
#include <unistd.h>

#include <fstream>

GridHost::GridHost(int scenes, bool live)
{
	standin::HostOptions options = support::pluginOptions(folder.path().toStdString());
	options.startGraphics = false;
	// The cases time the interface thread; the untimed frames count every tile's picture.
	support::presetEveryFrame(options.configDir);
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
	return support::panelPiece<QScrollArea>(current->scenesDock(), WidgetName::grid);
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
		inView += !tile->isHidden() && viewport->rect().intersects(onViewport) ? 1 : 0;
	}
	return inView;
}

long GridHost::tilesShown() const
{
	QScrollArea *area = grid();
	return area && area->widget()->layout() ? area->widget()->layout()->count() : 0;
}

std::set<const QWidget *> GridHost::everyTile() const
{
	QScrollArea *area = grid();
	if (!area)
		return {};
	const QList<QWidget *> found = area->widget()->findChildren<QWidget *>(QLatin1String(WidgetName::tile));
	return std::set<const QWidget *>(found.begin(), found.end());
}

QLineEdit *GridHost::filterField() const
{
	return support::panelPiece<QLineEdit>(current->scenesDock(), WidgetName::filter);
}

// Pressed and released, and the work it queued done, before the next key.
void GridHost::pressKey(int key)
{
	QLineEdit *field = filterField();
	QWidget *target = field && field->isVisible() ? static_cast<QWidget *>(field) : grid();
	const QString text = key >= 0x20 && key < 0x7f ? QString(QChar(key)).toLower() : QString();
	QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
	QCoreApplication::sendEvent(target, &press);
	QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
	QCoreApplication::sendEvent(target, &release);
	settle();
}

void GridHost::type(const QString &text)
{
	for (const QChar c : text)
		pressKey(c.toUpper().unicode());
}

GridHost::~GridHost()
{
	current->exit();
	current.reset();
	settle();
}

void GridHost::showLivePreview()
{
	support::showLivePreview(*current);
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
	support::pumpEvents();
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

long GridHost::picturesDrawn()
{
	for (int frame = 0; frame < support::framesToPicture; ++frame) {
		standin::renderFrame();
		settle();
	}
	return static_cast<long>(standin::offscreenPictures(true).size());
}

long GridHost::residentBytes()
{
	std::ifstream statm("/proc/self/statm");
	long size = 0, resident = 0;
	statm >> size >> resident;
	return resident * sysconf(_SC_PAGESIZE);
}
