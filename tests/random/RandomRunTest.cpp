// The randomized long run: the real vantelo.so in the stand-in host, driven by
// thousands of host operations and user actions in an order drawn from a seeded
// generator, with the graphics thread rendering every display as fast as it
// can. After every step the panel must agree with the host, and, with the
// graphics thread paused and frames drawn one at a time, the scenes drawn off
// screen must be exactly those of the tiles in view, each tile painting its own
// scene's colour (every scene of the run has its own), and each tile wholly in
// view its state's frame and state line; after every exit
// everything the plug-in took from the host must be back. Past half of its
// steps, a run that has not opened the grid's filter yet steers into it.
//
// Environment:
//   VANTELO_RANDOM_SEED   the seed (default: drawn and printed); a failure names it
//   VANTELO_RANDOM_STEPS  the number of steps (default 300, the short run of CI)
//   VANTELO_RANDOM_HOST_FAULTS=0  leave out the host deleting its main window and a
//                         tile's right-click menu switching to the list view (on by default)
//   VANTELO_RANDOM_VERBOSE=1  print every step
#include "DockProbe.hpp"
#include "GraphicsPause.hpp"
#include "HostFixture.hpp"
#include "PopupWatcher.hpp"
#include "SceneColours.hpp"
#include "TilePictures.hpp"

#include <standin/ObsStandin.hpp>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString modeName = QStringLiteral("Display mode");
const QString fixedName = QStringLiteral("Fixed Scene");
const int allScenesMode = 3;

unsigned long long envNumber(const char *name, unsigned long long fallback)
{
	const QByteArray value = qgetenv(name);
	bool ok = false;
	const unsigned long long number = value.toULongLong(&ok);
	return ok ? number : fallback;
}

bool envFlag(const char *name)
{
	return qgetenv(name) == "1";
}

// A context-menu request at `at` on `receiver`, as Qt sends it for a right
// click; the menu that opens gets `act`.
void rightClick(QWidget *receiver, const QPoint &at, const std::function<void(QMenu *)> &act)
{
	PopupWatcher watcher(act);
	QContextMenuEvent event(QContextMenuEvent::Mouse, at, receiver->mapToGlobal(at));
	QApplication::sendEvent(receiver, &event);
}

// How a tile shows its state: the state line and the frame's colour it
// paints, and what a screen reader hears (the run's locale is en-US).
struct TileMark {
	const char *line;
	QRgb colour;
	QString spoken;
};

TileMark markOf(const QString &name, bool program, bool preview)
{
	constexpr QRgb red = 0xffe55353, green = 0xff40bd78, grey = 0xff737780;
	if (program && preview)
		return {"PROGRAM / PREVIEW", red, name + QStringLiteral(", program and preview")};
	if (program)
		return {"PROGRAM", red, name + QStringLiteral(", program")};
	if (preview)
		return {"PREVIEW", green, name + QStringLiteral(", preview")};
	return {"Scene", grey, name};
}

enum class Op {
	AddScene,
	RemoveScene,
	RenameOnUiThread,
	RenameOnOtherThread,
	MoveScene,
	SetProgram,
	SetPreview,
	ToggleStudio,
	SwitchCollection,
	ViewFromMenu,
	ViewFromPanelMenu,
	ViewFromTileMenu, // host fault switch
	ChooseMode,
	ChooseFixedScene,
	ClickTile,
	ResizeWindow,
	Scroll,
	TypeFilter,
	ChooseTileSize,
	ChooseRefresh,
	DeleteMainWindow, // host fault switch
	UnloadWithoutExit,
	ExitAndStart,
	// Never drawn at random (weight 0): the steps of steering into the filter.
	ShowLivePreview,
	ShowAllScenes,
	OpenFilter,
};

struct Weighted {
	Op op;
	const char *name;
	int weight;
};

const Weighted operations[] = {
	{Op::AddScene, "add scene", 8},
	{Op::RemoveScene, "remove scene", 6},
	{Op::RenameOnUiThread, "rename on the UI thread", 5},
	{Op::RenameOnOtherThread, "rename on another thread", 5},
	{Op::MoveScene, "move scene", 5},
	{Op::SetProgram, "set program scene", 6},
	{Op::SetPreview, "set preview scene", 4},
	{Op::ToggleStudio, "toggle studio mode", 3},
	{Op::SwitchCollection, "switch collection", 2},
	{Op::ViewFromMenu, "view from the view-mode menu", 5},
	{Op::ViewFromPanelMenu, "view from the panel's right-click menu", 2},
	{Op::ViewFromTileMenu, "view from a tile's right-click menu", 2},
	{Op::ChooseMode, "choose mode", 6},
	{Op::ChooseFixedScene, "choose fixed scene", 3},
	{Op::ClickTile, "click tile", 5},
	{Op::ResizeWindow, "resize window", 3},
	{Op::Scroll, "scroll", 4},
	{Op::TypeFilter, "type into the grid's filter", 5},
	{Op::ChooseTileSize, "choose the tile size", 2},
	{Op::ChooseRefresh, "choose the thumbnail refresh", 3},
	{Op::DeleteMainWindow, "host deletes its main window", 1},
	{Op::UnloadWithoutExit, "unload without exit", 1},
	{Op::ExitAndStart, "exit and start again", 1},
	{Op::ShowLivePreview, "steer: the live-preview entry", 0},
	{Op::ShowAllScenes, "steer: the all-scenes mode", 0},
	{Op::OpenFilter, "steer: a scene's first letter into the grid", 0},
};

const Weighted &operation(Op op)
{
	for (const Weighted &w : operations)
		if (w.op == op)
			return w;
	return operations[0];
}

// Twice the steps that steering from anywhere into the filter takes: a run of
// at least this many opens the filter.
constexpr unsigned long long stepsToSteer = 10;

const char *const tileSizes[] = {WidgetName::tileSizeSmall, WidgetName::tileSizeMedium, WidgetName::tileSizeLarge};

// The thumbnail refresh rates of the panel's menu, and how many frames apart
// each draws a tile at the host's 60 frames a second. Automatic draws within
// a time budget of the graphics thread: should the budget hold a single
// picture, the one that waited longest, a tile waits a frame for each other
// tile in view.
struct RefreshRate {
	const char *entry;
	long period;
	bool budgeted;
};
const RefreshRate refreshRates[] = {{WidgetName::refreshAutomatic, 1, true},
				    {WidgetName::refreshEveryFrame, 1, false},
				    {WidgetName::refreshEverySecondFrame, 2, false},
				    {WidgetName::refreshTenPerSecond, 6, false}};

class RandomRun : public HostFixture {
protected:
	void SetUp() override
	{
		seed = envNumber("VANTELO_RANDOM_SEED", std::random_device{}());
		steps = envNumber("VANTELO_RANDOM_STEPS", 300);
		hostFaults = qgetenv("VANTELO_RANDOM_HOST_FAULTS") != "0";
		verbose = envFlag("VANTELO_RANDOM_VERBOSE");
		random.seed(seed);
		std::printf("[random run] seed %llu, %llu steps%s; repeat with VANTELO_RANDOM_SEED=%llu "
			    "VANTELO_RANDOM_STEPS=%llu\n",
			    seed, steps, hostFaults ? ", host faults on" : "", seed, steps);
		std::fflush(stdout);
		standin::setGraphicsPaced(false);
		ASSERT_NO_FATAL_FAILURE(HostFixture::SetUp());
		ASSERT_TRUE(moduleLoaded());
		windowGone = false;
		moduleGone = false;
	}

	void TearDown() override
	{
		HostFixture::TearDown();
		standin::setGraphicsPaced(true);
	}

	// A new collection holds enough scenes that some tiles lie out of view.
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = HostFixture::hostOptions();
		for (int i = 1; i <= 12; ++i)
			options.defaultScenes.push_back("Scene " + std::to_string(i));
		return options;
	}

	// A number in [0, n).
	size_t pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(random) : 0; }
	int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

	const Weighted &drawOperation()
	{
		// A session whose host lost its main window has little left to show:
		// it ends sooner.
		if (windowGone && pick(4) == 0)
			return operation(Op::ExitAndStart);
		for (;;) {
			int total = 0;
			for (const Weighted &w : operations)
				total += w.weight;
			int at = between(0, total - 1);
			for (const Weighted &w : operations) {
				if (at < w.weight) {
					if (!hostFaults &&
					    (w.op == Op::DeleteMainWindow || w.op == Op::ViewFromTileMenu))
						break; // draw again
					return w;
				}
				at -= w.weight;
			}
		}
	}

	obs_source_t *anyScene()
	{
		const std::vector<obs_source_t *> scenes = host().scenes();
		return scenes.empty() ? nullptr : scenes[pick(scenes.size())];
	}

	// A name no scene of the collection has: a picture drawn off screen is
	// known by its scene's name.
	std::string newName()
	{
		static const char *const shapes[] = {"Scene %d", "Cam \xC3\xA9 %d", "%d",
						     ("A very long scene name number %d "
						      "that will not fit on a tile")};
		char name[128];
		do
			std::snprintf(name, sizeof(name), shapes[pick(4)], ++names);
		while (host().scene(name));
		return name;
	}

	bool panelReachable() const { return !windowGone && !moduleGone; }

	DockProbe probe() { return DockProbe::find(host().mainWindow(), modeName, fixedName); }

	const Weighted &steerIntoTheFilter();
	void perform(Op op);
	void renameOnOtherThread();
	void viewFromMenu();
	void viewFromRightClick(QWidget *receiver, const QPoint &at);
	void typeFilter(const DockProbe &p);
	void chooseFromPanelMenu(const DockProbe &p, const char *menu, const char *entry);
	void endSession(bool unloadFirst);
	void checkInvariants();
	void checkPanel(const DockProbe &p);
	void checkNothingShown();
	std::vector<TilePictures::InView> tilesInView(const DockProbe &p);
	long frameBound(const DockProbe &p, size_t inView);
	void checkPictures(const std::vector<TilePictures::InView> &inView, long frameBound);

	std::mt19937_64 random;
	unsigned long long seed = 0;
	unsigned long long steps = 0;
	bool hostFaults = false;
	bool verbose = false;
	bool windowGone = false; // the host deleted its main window in this session
	bool moduleGone = false; // the module was unloaded in this session
	int names = 0;
	long sessions = 1;
	SceneColours colours;
	bool filterWasOpen = false; // after the last step
	// What the checks saw, so a run shows that it reached every view.
	long stepsPanelShown = 0, stepsAllScenes = 0, stepsFiltered = 0, stepsSinglePreview = 0, tilesChecked = 0;
	long filterOpenings = 0, stepsTilesOutOfView = 0, framesDrawn = 0, picturesChecked = 0, slowestDraw = 0;
	long tilesPainted = 0; // tiles wholly in view whose frame and state line were read
};

void RandomRun::renameOnOtherThread()
{
	obs_source_t *any = anyScene();
	obs_source_t *scene = any ? standin::hostRef(any) : nullptr;
	if (!scene)
		return;
	const std::string name = newName();
	standin::Host *running = &host();
	// The UI thread keeps turning its event loop while the rename runs, as the host's does.
	std::thread worker([running, scene, name] { running->renameScene(scene, name); });
	for (int i = 0; i < 3; ++i)
		QCoreApplication::processEvents();
	worker.join();
	processEvents();
	standin::hostRelease(scene);
}

void RandomRun::viewFromMenu()
{
	// The live-preview entry half of the time, so the panel is shown for much of the run.
	std::vector<QAction *> entries = {host().listModeAction(), host().gridModeAction(),
					  support::livePreviewEntry(host()), support::livePreviewEntry(host())};
	QAction *entry = entries[pick(entries.size())];
	if (entry)
		entry->trigger();
}

// The panel's right-click menu offers list, grid and live preview.
void RandomRun::viewFromRightClick(QWidget *receiver, const QPoint &at)
{
	const size_t choice = pick(3);
	rightClick(receiver, at, [choice](QMenu *menu) {
		const QList<QAction *> entries = menu->actions();
		if (int(choice) < entries.size())
			PopupWatcher::choose(menu, entries[int(choice)]);
		else
			PopupWatcher::dismiss(menu);
	});
}

// A key into the grid, or into its filter once that is open: text narrows the
// grid, Backspace and Escape widen or close it, Ctrl+F opens it.
void RandomRun::typeFilter(const DockProbe &p)
{
	QLineEdit *field = p.filterField;
	QWidget *target = field && field->isVisible() ? field : static_cast<QWidget *>(p.grid);
	switch (pick(6)) {
	case 0:
		QTest::keyClick(target, Qt::Key_Backspace);
		break;
	case 1:
		QTest::keyClick(target, Qt::Key_Escape);
		break;
	case 2:
		QTest::keyClick(target, Qt::Key_F, Qt::ControlModifier);
		break;
	default: {
		static const char typed[] = "sce1 2aC";
		QTest::keyClick(target, typed[pick(sizeof(typed) - 1)]);
		break;
	}
	}
}

// An entry of a submenu of the panel's right-click menu, as a click on it
// does, while the panel offers that submenu (in the all-scenes view).
void RandomRun::chooseFromPanelMenu(const DockProbe &p, const char *menu, const char *entry)
{
	auto *offered = p.dock->findChild<QAction *>(QLatin1String(menu));
	auto *chosen = p.dock->findChild<QAction *>(QLatin1String(entry));
	if (offered && offered->isVisible() && chosen)
		chosen->trigger();
}

// The next step towards an open filter: a host with its panel, the panel
// shown, the all-scenes view, a scene, a letter typed into the grid.
const Weighted &RandomRun::steerIntoTheFilter()
{
	if (!panelReachable())
		return operation(Op::ExitAndStart);
	const DockProbe p = probe();
	QAction *live = support::livePreviewEntry(host());
	if (!p.complete() || !live || !live->isChecked() || !p.dock->isVisible())
		return operation(Op::ShowLivePreview);
	if (p.modeCombo->currentData().toInt() != allScenesMode)
		return operation(Op::ShowAllScenes);
	if (host().scenes().empty())
		return operation(Op::AddScene);
	return operation(Op::OpenFilter);
}

// Exit (after unloading the module, or not), then everything is given back, then a new start.
void RandomRun::endSession(bool unloadFirst)
{
	if (unloadFirst && !moduleGone)
		host().unloadModule();
	stopHost();
	const standin::Outstanding left = standin::outstanding();
	EXPECT_TRUE(left.clean()) << "after exit, left behind: " << left.describe();
	startHost();
	ASSERT_TRUE(moduleLoaded());
	windowGone = false;
	moduleGone = false;
	++sessions;
}

void RandomRun::perform(Op op)
{
	DockProbe p = panelReachable() ? probe() : DockProbe{};
	const bool panelShown = p.complete() && p.dock->isVisible();
	switch (op) {
	case Op::AddScene:
		host().addScene(newName(), colours.fresh());
		break;
	case Op::RemoveScene:
		if (obs_source_t *scene = anyScene())
			host().removeScene(scene);
		break;
	case Op::RenameOnUiThread:
		if (obs_source_t *scene = anyScene())
			host().renameScene(scene, newName());
		break;
	case Op::RenameOnOtherThread:
		renameOnOtherThread();
		break;
	case Op::MoveScene:
		if (const size_t n = host().scenes().size())
			host().moveScene(int(pick(n)), int(pick(n)));
		break;
	case Op::SetProgram:
		if (obs_source_t *scene = anyScene())
			host().setProgramScene(scene);
		break;
	case Op::SetPreview:
		if (host().studioMode())
			host().setPreviewScene(anyScene());
		break;
	case Op::ToggleStudio:
		host().setStudioMode(!host().studioMode());
		break;
	case Op::SwitchCollection: {
		static const char *const collections[] = {"Untitled", "Second", "Third"};
		host().switchCollection(collections[pick(3)]);
		break;
	}
	case Op::ViewFromMenu:
		if (!windowGone)
			viewFromMenu();
		break;
	case Op::ViewFromPanelMenu:
		if (panelShown)
			viewFromRightClick(p.dock, p.dock->rect().center());
		break;
	case Op::ViewFromTileMenu:
		if (panelShown && p.grid->isVisible()) {
			const std::vector<GridTile> inView = support::tilesInView(p.grid);
			const QPoint at = inView.empty() ? QPoint() : inView[pick(inView.size())].tile.center();
			if (p.viewport()->rect().contains(at))
				viewFromRightClick(p.viewport(), at);
		}
		break;
	case Op::ChooseMode:
		if (panelShown)
			UserActions::chooseItem(p.modeCombo, int(pick(size_t(p.modeCombo->count()))));
		break;
	case Op::ChooseFixedScene:
		if (panelShown && p.fixedCombo->isVisible() && p.fixedCombo->count() > 0)
			UserActions::chooseItem(p.fixedCombo, int(pick(size_t(p.fixedCombo->count()))));
		break;
	case Op::ClickTile:
		// On the picture or on the name of a tile in view.
		if (panelShown && p.grid->isVisible()) {
			const std::vector<GridTile> inView = support::tilesInView(p.grid);
			if (!inView.empty()) {
				const GridTile &tile = inView[pick(inView.size())];
				const QPoint at = pick(2) ? support::namePoint(tile) : tile.centre();
				if (p.viewport()->rect().contains(at))
					QTest::mouseClick(p.viewport(), Qt::LeftButton, Qt::NoModifier, at);
			}
		}
		break;
	case Op::ResizeWindow:
		if (!windowGone && host().mainWindow())
			host().mainWindow()->resize(between(240, 1600), between(200, 1200));
		break;
	case Op::Scroll:
		if (panelShown) {
			QScrollBar *bar = p.grid->verticalScrollBar();
			bar->setValue(between(bar->minimum(), bar->maximum()));
		}
		break;
	case Op::TypeFilter:
		if (panelShown && p.grid->isVisible())
			typeFilter(p);
		break;
	case Op::ChooseTileSize:
		if (panelShown)
			chooseFromPanelMenu(p, WidgetName::tileSizeAction, tileSizes[pick(std::size(tileSizes))]);
		break;
	case Op::ChooseRefresh:
		if (panelShown)
			chooseFromPanelMenu(p, WidgetName::refreshAction,
					    refreshRates[pick(std::size(refreshRates))].entry);
		break;
	case Op::DeleteMainWindow:
		if (!windowGone) {
			delete host().mainWindow();
			windowGone = true;
		}
		break;
	case Op::UnloadWithoutExit:
		endSession(true);
		break;
	case Op::ExitAndStart:
		endSession(false);
		break;
	case Op::ShowLivePreview:
		if (QAction *live = support::livePreviewEntry(host()))
			live->trigger();
		break;
	case Op::ShowAllScenes:
		if (panelShown)
			UserActions::chooseItem(p.modeCombo, p.modeCombo->findData(allScenesMode));
		break;
	case Op::OpenFilter:
		if (panelShown && p.grid->isVisible() && !host().scenes().empty())
			QTest::keyClicks(p.grid, QString::fromUtf8(obs_source_get_name(anyScene())).left(1));
		break;
	}
	processEvents();
}

void RandomRun::checkNothingShown()
{
	for (obs_source_t *scene : host().scenes())
		EXPECT_EQ(standin::showingCount(scene), 0) << obs_source_get_name(scene);
	for (const standin::DisplayInfo &info : standin::displays())
		EXPECT_FALSE(info.enabled) << "an enabled display with no panel to show it";
}

void RandomRun::checkPanel(const DockProbe &p)
{
	QAction *live = support::livePreviewEntry(host());
	ASSERT_NE(live, nullptr);
	const bool shown = live->isChecked();
	EXPECT_EQ(p.dock->isVisible(), shown) << "the panel's visibility does not follow the live-preview entry";
	if (host().sceneList()) {
		EXPECT_EQ(host().sceneList()->isVisible(), !shown);
	}

	const int mode = p.modeCombo->currentData().toInt();
	const bool allScenes = shown && mode == allScenesMode;
	const std::vector<obs_source_t *> scenes = host().scenes();
	const std::vector<GridTile> tiles = p.tiles();
	stepsPanelShown += shown;
	stepsAllScenes += allScenes;
	stepsSinglePreview += shown && !allScenes;
	tilesChecked += long(tiles.size());

	// One tile per scene in host order in the all-scenes view, or per scene
	// whose name holds the filter's text while it is open; none otherwise.
	// Each is heard with its state, and one wholly in view paints it.
	const bool filtering = p.filterField->isVisible();
	filterOpenings += filtering && !filterWasOpen;
	filterWasOpen = filtering;
	if (!allScenes) {
		EXPECT_TRUE(tiles.empty()) << tiles.size() << " tiles outside the all-scenes view";
		EXPECT_FALSE(filtering) << "the filter is open outside the all-scenes view";
	} else {
		stepsFiltered += filtering;
		std::vector<obs_source_t *> matches;
		for (obs_source_t *scene : scenes)
			if (!filtering || QString::fromUtf8(obs_source_get_name(scene))
						  .contains(p.filterField->text(), Qt::CaseInsensitive))
				matches.push_back(scene);
		ASSERT_EQ(tiles.size(), matches.size()) << "filter \"" << p.filterField->text().toStdString() << '"';
		obs_source_t *program = host().programScene();
		obs_source_t *preview = host().studioMode() ? host().previewScene() : nullptr;
		const bool seen = p.grid->isVisible();
		const bool exposed = p.grid->window()->windowHandle() && p.grid->window()->windowHandle()->isExposed();
		for (size_t i = 0; i < tiles.size(); ++i) {
			const QString name = QString::fromUtf8(obs_source_get_name(matches[i]));
			ASSERT_EQ(tiles[i].name, name) << "tile " << i << " is not in host order";
			const TileMark mark = markOf(name, matches[i] == program, matches[i] == preview);
			EXPECT_EQ(support::spokenName(p.grid, tiles[i]).toStdString(), mark.spoken.toStdString());
			if (!seen || !p.viewport()->rect().contains(tiles[i].tile))
				continue;
			++tilesPainted;
			EXPECT_EQ(support::frameColour(p.grid, tiles[i]), mark.colour)
				<< "the frame of " << name.toStdString() << " is not that of " << mark.line;
			if (exposed) {
				EXPECT_EQ(support::frameColourOnScreen(p.grid, tiles[i]), mark.colour)
					<< "on screen, the frame of " << name.toStdString() << " is not that of "
					<< mark.line;
			}
			EXPECT_TRUE(
				support::paintsStateLine(p.grid, tiles[i], QString::fromLatin1(mark.line), mark.colour))
				<< "the tile of " << name.toStdString() << " does not paint " << mark.line;
		}
	}

	// The scenes the tiles in view may show; the single preview is the only
	// surface with a host display.
	std::set<std::string> visibleTileScenes;
	for (const GridTile &tile : tiles) {
		if (p.grid->isVisible() && p.intersectsView(tile))
			visibleTileScenes.insert(tile.name.toStdString());
	}
	const bool previewSeen = shown && !allScenes && p.preview->isVisible();
	std::set<WId> visibleSurfaces;
	if (previewSeen)
		visibleSurfaces.insert(p.preview->internalWinId());

	int shownOutsideTiles = 0;
	for (obs_source_t *scene : scenes) {
		const long showing = standin::showingCount(scene);
		const std::string name = obs_source_get_name(scene);
		EXPECT_LE(showing, 1) << name;
		if (showing > 0 && !visibleTileScenes.count(name))
			++shownOutsideTiles;
	}
	EXPECT_LE(shownOutsideTiles, previewSeen ? 1 : 0) << "showing references on surfaces that cannot be seen";

	for (const standin::DisplayInfo &info : standin::displays()) {
		if (info.enabled) {
			EXPECT_TRUE(visibleSurfaces.count(WId(info.windowId)))
				<< "an enabled display on a surface that cannot be seen";
		}
	}
}

// The tiles a user sees some of: in the grid, intersecting its view, while the
// panel is on screen in its window.
std::vector<TilePictures::InView> RandomRun::tilesInView(const DockProbe &p)
{
	std::vector<TilePictures::InView> inView;
	const QWidget *window = p.dock->window();
	const QRect inWindow(p.dock->mapTo(window, QPoint(0, 0)), p.dock->size());
	if (!p.grid->isVisible() || !inWindow.intersects(window->rect()))
		return inView;
	for (const GridTile &tile : p.tiles()) {
		obs_source_t *scene = host().scene(tile.name.toStdString());
		if (scene && p.intersectsView(tile))
			inView.push_back(TilePictures::InView{scene, p.grid, tile.picture});
	}
	stepsTilesOutOfView += inView.size() < p.tiles().size();
	return inView;
}

// Within how many frames every tile in view is drawn at the rate the panel's
// menu has checked: a frame more than its period, as a tile whose turn has
// just passed when it comes into view waits for the next.
long RandomRun::frameBound(const DockProbe &p, size_t inView)
{
	for (const RefreshRate &rate : refreshRates) {
		auto *entry = p.dock->findChild<QAction *>(QLatin1String(rate.entry));
		if (entry && entry->isChecked())
			return rate.period + 1 + (rate.budgeted ? long(inView) : 0);
	}
	ADD_FAILURE() << "no thumbnail refresh is checked in the panel's menu";
	return 0;
}

void RandomRun::checkPictures(const std::vector<TilePictures::InView> &inView, long frameBound)
{
	const TilePictures::Seen seen = TilePictures::check(inView, host().scenes(), frameBound);
	framesDrawn += seen.frames;
	picturesChecked += seen.pictures;
	slowestDraw = std::max(slowestDraw, seen.slowestDraw);
}

// Frames from here on are drawn one at a time by the checks; the scenes'
// colours, and what the step queued, are in the first of them.
void RandomRun::checkInvariants()
{
	const GraphicsPause pause;
	colours.paint(host().scenes());
	processEvents();
	if (!panelReachable()) {
		filterWasOpen = false;
		checkNothingShown();
		checkPictures({}, 0);
		return;
	}
	const DockProbe p = probe();
	ASSERT_TRUE(p.complete()) << "the panel is gone while the module is loaded";
	ASSERT_NO_FATAL_FAILURE(checkPanel(p));
	const std::vector<TilePictures::InView> inView = tilesInView(p);
	checkPictures(inView, frameBound(p, inView.size()));
}

TEST_F(RandomRun, PanelAgreesWithTheHostThroughoutAndGivesEverythingBack)
{
	long performed = 0;
	for (unsigned long long step = 0; step < steps && !HasFailure(); ++step) {
		const bool steering = filterOpenings == 0 && step >= steps / 2;
		const Weighted &w = steering ? steerIntoTheFilter() : drawOperation();
		if (verbose) {
			std::printf("[random run] step %llu: %s\n", step, w.name);
			std::fflush(stdout);
		}
		SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step << ": " << w.name);
		ASSERT_NO_FATAL_FAILURE(perform(w.op));
		ASSERT_NO_FATAL_FAILURE(checkInvariants());
		++performed;
	}
	std::printf("[random run] seed %llu: %ld steps in %ld host sessions; panel shown after %ld steps (all scenes "
		    "%ld, of them filtered %ld; one preview %ld), %ld tiles checked, %ld of them painted; filter "
		    "opened %ld times; tiles out of view after %ld steps; %ld frames drawn, %ld tile pictures read, "
		    "every tile in view drawn within %ld frames\n",
		    seed, performed, sessions, stepsPanelShown, stepsAllScenes, stepsFiltered, stepsSinglePreview,
		    tilesChecked, tilesPainted, filterOpenings, stepsTilesOutOfView, framesDrawn, picturesChecked,
		    slowestDraw);
	if (!HasFailure() && steps >= stepsToSteer) {
		EXPECT_GT(filterOpenings, 0) << "the run never opened the grid's filter";
	}
	// HostFixture's tear-down runs the exit order and checks that everything is back.
}

} // namespace
