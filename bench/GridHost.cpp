#include "GridHost.hpp"

#include <standin/ObsStandin.hpp>
#include <obs.h>
#include <support/EventPump.hpp>
#include <support/HostStart.hpp>
#include <support/PanelPieces.hpp>

#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>

GridHost::GridHost(int scenes, bool live)
{
	standin::HostOptions options = support::pluginOptions(folder.path().toStdString());
	options.startGraphics = false;
	// The cases time the interface thread; the untimed frames count every tile's picture.
	support::presetEveryFrame(options.configDir);
	// The names run from "Scene 1" to "Scene N"; the benchmarks' expected filter matches and the
	// rename case depend on exactly this form.
	for (int i = 1; i <= scenes; ++i)
		options.defaultScenes.push_back("Scene " + std::to_string(i));
	current = std::make_unique<standin::Host>(std::move(options));
	// When the start fails the panel is left untouched and ready() stays false, so callers must
	// ask it before they use the grid.
	loaded = current->start();
	if (!loaded)
		return;
	setPanelWidth(300);
	if (live)
		showLivePreview();
}

QListView *GridHost::grid() const
{
	return support::gridView(current->scenesDock());
}

long GridHost::tilesInView() const
{
	return static_cast<long>(support::tilesInView(grid()).size());
}

long GridHost::tilesShown() const
{
	QListView *view = grid();
	return view && view->model() ? view->model()->rowCount() : 0;
}

namespace {

// The model of every scene's tile behind the grid's filter.
const QAbstractItemModel *everyScene(const QListView *view)
{
	if (!view || !view->model())
		return nullptr;
	// A filter hides rows from the view's own model, so its source is used; a view without a proxy
	// model gives its model directly.
	const auto *filter = qobject_cast<const QAbstractProxyModel *>(view->model());
	return filter && filter->sourceModel() ? filter->sourceModel() : view->model();
}

} // namespace

std::vector<QPersistentModelIndex> GridHost::everyTile() const
{
	std::vector<QPersistentModelIndex> tiles;
	const QAbstractItemModel *model = everyScene(grid());
	for (int row = 0; model && row < model->rowCount(); ++row)
		tiles.emplace_back(model->index(row, 0));
	return tiles;
}

// A reset of the model lets every persistent index go; a row put in or taken
// out moves the ones after it.
bool GridHost::sameTiles(const std::vector<QPersistentModelIndex> &tiles) const
{
	const QAbstractItemModel *model = everyScene(grid());
	// The count catches a row appended at the end: with 10 tiles and an 11th added, the ten old
	// indexes still pass every test below.
	if (!model || model->rowCount() != static_cast<int>(tiles.size()))
		return false;
	for (size_t row = 0; row < tiles.size(); ++row)
		if (!tiles[row].isValid() || tiles[row].model() != model || tiles[row].row() != static_cast<int>(row))
			return false;
	return true;
}

QStringList GridHost::tileNames() const
{
	QStringList names;
	for (const support::GridTile &tile : support::gridTiles(grid()))
		names.append(tile.name);
	return names;
}

QStringList GridHost::sceneNames()
{
	QStringList names;
	for (obs_source_t *scene : current->scenes())
		names.append(QString::fromUtf8(obs_source_get_name(scene)));
	return names;
}

QLineEdit *GridHost::filterField() const
{
	return support::panelPiece<QLineEdit>(current->scenesDock(), WidgetName::filter);
}

// Pressed and released, and the work it queued done, before the next key.
void GridHost::pressKey(int key)
{
	QLineEdit *field = filterField();
	// The first key goes to the grid and opens the filter; once the field is visible it takes the
	// keys.
	QWidget *target = field && field->isVisible() ? static_cast<QWidget *>(field) : grid();
	// Qt's codes for printable ASCII keys equal the characters, with letters in upper case: 0x41
	// gives "a". Esc lies outside the range and carries no text.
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
	// Runs what the closed host left queued, so it does not fall into the next case's time.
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
	// Settling after each frame lets the interface thread answer it before the next one is drawn.
	for (int frame = 0; frame < support::framesToPicture; ++frame) {
		standin::renderFrame();
		settle();
	}
	return static_cast<long>(standin::offscreenPictures(true).size());
}

long GridHost::heapBytes()
{
	return static_cast<long>(mallinfo2().uordblks);
}

long GridHost::residentBytes()
{
	std::ifstream statm("/proc/self/statm");
	long size = 0, resident = 0;
	// Both figures are in pages: 1,000 resident pages of 4,096 bytes make 4,096,000. An unreadable
	// file gives 0.
	statm >> size >> resident;
	return resident * sysconf(_SC_PAGESIZE);
}
