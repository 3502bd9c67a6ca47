// The grid as its controls reach it, through the real module: tile size from
// the panel's menu and Ctrl + wheel, the thumbnails' refresh, the keyboard,
// what a screen reader is told, and a double-click in studio mode.
// Qt's private headers first: they bring the compiler's SIMD intrinsics that
// the host's headers would otherwise rename.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "DockHostTest.hpp"

#include <standin/ObsStandin.hpp>
#include <support/PanelPieces.hpp>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <util/config-file.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// The number in a name is also the tile's expected position, which the keyboard test uses: End
// must reach "Scene 12".
std::vector<std::string> twelveScenes()
{
	std::vector<std::string> names;
	for (int i = 1; i <= 12; ++i)
		names.push_back("Scene " + std::to_string(i));
	return names;
}

class GridAccess : public DockHostTest {
protected:
	// Set in the constructor, because the scenes have to be known before SetUp starts the host.
	GridAccess() { startScenes = twelveScenes(); }

	// Each test starts with the grid shown and the main window active, so that keys arrive.
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(DockHostTest::SetUp());
		ASSERT_NO_FATAL_FAILURE(showLivePreview());
		ASSERT_NO_FATAL_FAILURE(activateMainWindow());
	}

	GridTile tileOf(const std::string &name) const { return probe.tile(QString::fromStdString(name)); }
	config_t *config() { return host().userConfig(); }

	// The grid's columns, counted by the left edges of its cells.
	size_t columns() const
	{
		std::set<int> lefts;
		for (const GridTile &tile : probe.tiles())
			lefts.insert(tile.cell.left());
		return lefts.size();
	}
	int cellWidth() const
	{
		const std::vector<GridTile> tiles = probe.tiles();
		return tiles.empty() ? 0 : tiles.front().cell.width();
	}

	// The wheel turned over the grid.
	void wheel(int delta, Qt::KeyboardModifiers modifiers) { wheelOver(probe.viewport(), delta, modifiers); }
};

/* ---- Tile size ---------------------------------------------------------------- */

TEST_F(GridAccess, TileSizeFromThePanelMenuAppliesAtOnceAndIsStored)
{
	const size_t medium = columns();
	const int mediumWidth = cellWidth();
	ASSERT_GT(mediumWidth, 0);
	const QStringList offered =
		chooseFromPanelMenu({QStringLiteral("vanteloTileSize"), QStringLiteral("vanteloTileSizeSmall")});
	EXPECT_EQ(offered, (QStringList{"actionSceneListMode", "actionSceneGridMode", "vanteloLivePreviewMode", "-",
					"vanteloTileSize", "vanteloRefresh", "vanteloShowHidden",
					"vanteloOnlyMultiview", "vanteloClick"}));

	EXPECT_GT(columns(), medium);
	EXPECT_LT(cellWidth(), mediumWidth);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Small");
	EXPECT_TRUE(config_get_bool(config(), "Vantelo", "LivePreview"));

	ASSERT_FALSE(chooseFromPanelMenu({QStringLiteral("vanteloTileSize"), QStringLiteral("vanteloTileSizeMedium")})
			     .isEmpty());
	EXPECT_EQ(columns(), medium);
	EXPECT_EQ(cellWidth(), mediumWidth);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Medium");
}

/* ---- Thumbnail refresh ------------------------------------------------------- */

// How many times each tile's picture is drawn over `frames` frames, once the
// drawing has settled; the stand-in's frames are 60 a second.
std::multiset<long> drawsOver(int frames)
{
	// These two frames are not counted, so a rate chosen just before has taken effect when
	// counting starts.
	for (int i = 0; i < 2; ++i)
		standin::renderFrame();
	std::map<std::string, long> counts;
	for (int i = 0; i < frames; ++i) {
		standin::renderFrame();
		support::countPicturesDrawn(counts);
	}
	// The scene names are dropped: the comparison asks how many tiles were drawn how often, not
	// which. A scene that was not drawn has no entry, so the size of the result is the number of
	// tiles drawn.
	std::multiset<long> draws;
	for (const auto &[scene, count] : counts)
		draws.insert(count);
	return draws;
}

// How many pictures one more frame draws: at every frame, one for each tile in view.
size_t picturesDrawn()
{
	standin::renderFrame();
	return standin::offscreenPictures(true).size();
}

std::multiset<long> everyTile(size_t tiles, long draws)
{
	// everyTile(3, 2) is {2, 2, 2}, which matches only when exactly three tiles were drawn twice
	// each.
	std::multiset<long> expected;
	for (size_t i = 0; i < tiles; ++i)
		expected.insert(draws);
	return expected;
}

// A user who never chose a rate: nothing stored, and Automatic is the rate.
class GridAccessFirstRun : public GridAccess {
protected:
	bool startsAtEveryFrame() const override { return false; }

	// The object name of the refresh menu's checked entry.
	QString checkedRefresh()
	{
		auto *menu = host().mainWindow()->findChild<QMenu *>(QStringLiteral("vanteloRefreshMenu"));
		if (!menu)
			return QStringLiteral("(no menu)");
		for (QAction *entry : menu->actions())
			if (entry->isChecked())
				return entry->objectName();
		return QString();
	}
};

TEST_F(GridAccessFirstRun, ThumbnailRefreshFromThePanelMenuIsStoredAndKeptAcrossARestart)
{
	EXPECT_EQ(checkedRefresh(), QStringLiteral("vanteloRefreshAutomatic")) << "Automatic until the user chooses";
	EXPECT_EQ(config_get_string(config(), "Vantelo", "ThumbnailRefresh"), nullptr);
	ASSERT_FALSE(chooseFromPanelMenu({QStringLiteral("vanteloRefresh"), QStringLiteral("vanteloRefreshEveryFrame")})
			     .isEmpty());
	const size_t rendering = picturesDrawn();
	ASSERT_GT(rendering, 0u);
	EXPECT_EQ(rendering, support::tilesInView(probe.grid).size()) << "one picture for each tile in view";
	EXPECT_EQ(drawsOver(12), everyTile(rendering, 12));
	EXPECT_EQ(checkedRefresh(), QStringLiteral("vanteloRefreshEveryFrame"));

	ASSERT_FALSE(
		chooseFromPanelMenu({QStringLiteral("vanteloRefresh"), QStringLiteral("vanteloRefreshTenPerSecond")})
			.isEmpty());
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "ThumbnailRefresh"), "TenPerSecond");
	EXPECT_EQ(drawsOver(12), everyTile(rendering, 2));

	restart();
	ASSERT_TRUE(moduleLoaded());
	probe = DockProbe::find(host().mainWindow(), QStringLiteral("Display mode"), QStringLiteral("Fixed Scene"));
	ASSERT_TRUE(probe.complete());
	processEvents();
	ASSERT_EQ(drawsOver(12).size(), rendering) << "the same tiles are drawn";
	EXPECT_EQ(drawsOver(12), everyTile(rendering, 2)) << "the stored rate comes back";

	ASSERT_FALSE(chooseFromPanelMenu(
			     {QStringLiteral("vanteloRefresh"), QStringLiteral("vanteloRefreshEverySecondFrame")})
			     .isEmpty());
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "ThumbnailRefresh"), "EverySecondFrame");
	EXPECT_EQ(drawsOver(12), everyTile(rendering, 6));
	EXPECT_EQ(checkedRefresh(), QStringLiteral("vanteloRefreshEverySecondFrame"));
	EXPECT_EQ(config_get_string(config(), "Vantelo", "TileSize"), nullptr) << "the tile size is not written";
}

// Twelve scenes, each a colour of its own, at every tile size and refresh:
// once each tile in view has its first picture, every one of them shows its
// own scene at every frame of a period, whichever share of them each frame
// draws and wherever on the sheet their pictures were.
class GridAccessColours : public GridAccessFirstRun {
protected:
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = GridAccessFirstRun::hostOptions();
		for (size_t i = 0; i < startScenes.size(); ++i)
			options.defaultSceneColors.push_back(colorOf(i));
		return options;
	}

	static QRgb colorOf(size_t scene) { return QColor::fromHsv(static_cast<int>(scene) * 30, 200, 220).rgb(); }

	// The tiles in view whose picture is not their own scene's colour, as
	// "Scene 3 shows #123456".
	std::vector<std::string> tilesNotShowingTheirScene()
	{
		std::vector<std::string> wrong;
		for (const GridTile &tile : support::tilesInView(probe.grid)) {
			const std::string name = tile.name.toStdString();
			const size_t index = std::stoul(name.substr(name.find(' ') + 1)) - 1;
			const QRgb shown = support::pictureColour(probe.grid, tile);
			if (shown != colorOf(index))
				wrong.push_back(name + " shows " + QColor(shown).name().toStdString());
		}
		return wrong;
	}

	static void frame()
	{
		standin::renderFrame();
		QCoreApplication::processEvents();
	}
};

TEST_F(GridAccessColours, EveryTileShowsItsOwnSceneAtEveryFrameAtEachRateAndSize)
{
	const char *sizes[] = {"vanteloTileSizeSmall", "vanteloTileSizeMedium", "vanteloTileSizeLarge"};
	const char *rates[] = {"vanteloRefreshAutomatic", "vanteloRefreshEveryFrame", "vanteloRefreshEverySecondFrame",
			       "vanteloRefreshTenPerSecond"};
	for (const char *size : sizes) {
		ASSERT_FALSE(chooseFromPanelMenu({QStringLiteral("vanteloTileSize"), QLatin1String(size)}).isEmpty());
		ASSERT_FALSE(support::tilesInView(probe.grid).empty());
		for (const char *rate : rates) {
			SCOPED_TRACE(std::string(size) + " " + rate);
			ASSERT_FALSE(
				chooseFromPanelMenu({QStringLiteral("vanteloRefresh"), QLatin1String(rate)}).isEmpty());
			// Every tile waits a bounded number of frames; at Automatic at most
			// one a tile, as each frame draws one picture at least.
			int settle = 0;
			for (; settle < 20 && !tilesNotShowingTheirScene().empty(); ++settle)
				frame();
			ASSERT_EQ(tilesNotShowingTheirScene(), std::vector<std::string>())
				<< "after " << settle << " frames";
			for (int f = 0; f < 12; ++f) {
				frame();
				EXPECT_EQ(tilesNotShowingTheirScene(), std::vector<std::string>()) << "frame " << f;
			}
		}
	}
}

// One preview shows no tiles: the menu then has only the host's three views.
TEST_F(GridAccess, SinglePreviewModesOfferNoTileSize)
{
	UserActions::chooseItem(probe.modeCombo, 1);
	processEvents();
	// The walk needs an entry to click, so it picks the view already in use; what matters here is
	// the list of entries offered.
	EXPECT_EQ(chooseFromPanelMenu({QStringLiteral("vanteloLivePreviewMode")}),
		  (QStringList{"actionSceneListMode", "actionSceneGridMode", "vanteloLivePreviewMode"}));
}

TEST_F(GridAccess, CtrlWheelChangesTheTileSizeAndAPlainWheelDoesNot)
{
	const size_t medium = columns();
	const int mediumWidth = cellWidth();
	wheel(-120, Qt::NoModifier);
	EXPECT_EQ(columns(), medium);
	EXPECT_EQ(cellWidth(), mediumWidth);
	EXPECT_EQ(config_get_string(config(), "Vantelo", "TileSize"), nullptr);

	wheel(-120, Qt::ControlModifier);
	EXPECT_GT(columns(), medium);
	EXPECT_LT(cellWidth(), mediumWidth);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Small");

	// A smooth wheel adds up to whole steps: two thirds of a notch do nothing yet.
	wheel(40, Qt::ControlModifier);
	wheel(40, Qt::ControlModifier);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Small");
	wheel(40, Qt::ControlModifier);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Medium");
	EXPECT_EQ(columns(), medium);
	EXPECT_EQ(cellWidth(), mediumWidth);

	wheel(360, Qt::ControlModifier);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Large");
	EXPECT_LE(columns(), medium);
	EXPECT_GE(cellWidth(), mediumWidth);
}

TEST_F(GridAccess, TheChosenSizeIsKeptAcrossARestart)
{
	wheel(-120, Qt::ControlModifier);
	const size_t small = columns();
	const int smallWidth = cellWidth();
	restart();
	ASSERT_TRUE(moduleLoaded());
	probe = DockProbe::find(host().mainWindow(), QStringLiteral("Display mode"), QStringLiteral("Fixed Scene"));
	ASSERT_TRUE(probe.complete());
	processEvents();
	ASSERT_TRUE(probe.dock->isVisible()) << "the live-preview view comes back by its own preference";
	EXPECT_EQ(columns(), small);
	EXPECT_EQ(cellWidth(), smallWidth);
}

/* ---- Keyboard ------------------------------------------------------------------- */

TEST_F(GridAccess, TabEntersOnTheProgramTileAndLeavesToTheNextControl)
{
	host().setProgramScene(scene("Scene 3"));
	processEvents();
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	EXPECT_EQ(keyboardScene(), "Scene 3");

	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
	EXPECT_FALSE(keyboardTile().valid()) << "Tab stays in the grid";
	QWidget *next = QApplication::focusWidget();
	ASSERT_NE(next, nullptr);
	EXPECT_FALSE(next == probe.grid || probe.grid->isAncestorOf(next))
		<< "the keyboard is still in the grid, on " << next->metaObject()->className();

	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Backtab, Qt::ShiftModifier));
	EXPECT_EQ(keyboardScene(), "Scene 3");
}

TEST_F(GridAccess, InStudioModeTabEntersOnThePreviewTile)
{
	host().setStudioMode(true);
	// Scene 7 is neither the first tile nor set as program, so the focus can only be following the
	// preview.
	host().setPreviewScene(scene("Scene 7"));
	processEvents();
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	EXPECT_EQ(keyboardScene(), "Scene 7");
}

TEST_F(GridAccess, KeysMoveBetweenTilesAndKeepTheFocusedOneInView)
{
	wheel(-120, Qt::ControlModifier); // small tiles: several columns
	// More scenes than the view holds: the keyboard's tile must be scrolled to.
	for (int i = 13; i <= 40; ++i)
		host().addScene("Scene " + std::to_string(i));
	processEvents();
	ASSERT_EQ(probe.tiles().size(), 40u);
	ASSERT_LT(support::tilesInView(probe.grid).size(), 30u);
	const int n = static_cast<int>(columns());
	ASSERT_GE(n, 2);
	host().setProgramScene(scene("Scene 1"));
	processEvents();
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());

	struct Move {
		int key;
		int expected; // 1-based scene number; -1: another tile than before
	};
	const Move moves[] = {
		{Qt::Key_Right, 2}, {Qt::Key_Down, 2 + n},  {Qt::Key_Left, 1 + n}, {Qt::Key_Up, 1}, {Qt::Key_End, 40},
		{Qt::Key_Home, 1},  {Qt::Key_PageDown, -1}, {Qt::Key_PageUp, 1},   {Qt::Key_Up, 1},
	};
	for (const Move &move : moves) {
		SCOPED_TRACE(QKeySequence(move.key).toString().toStdString());
		const std::string before = keyboardScene();
		ASSERT_NO_FATAL_FAILURE(press(move.key));
		const GridTile tile = keyboardTile();
		ASSERT_TRUE(tile.valid());
		if (move.expected > 0)
			EXPECT_EQ(keyboardScene(), "Scene " + std::to_string(move.expected));
		else
			EXPECT_NE(keyboardScene(), before);
		EXPECT_TRUE(probe.viewport()->rect().contains(tile.tile)) << "wholly in view";
	}
}

TEST_F(GridAccess, EnterAndSpaceActAsAClick)
{
	host().setProgramScene(scene("Scene 1"));
	processEvents();
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Right));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
	EXPECT_EQ(host().programScene(), scene("Scene 2"));

	host().setStudioMode(true);
	processEvents();
	// Moves on from Scene 2, so it also shows that switching to studio mode did not take the focus
	// away.
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Right));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Space));
	EXPECT_EQ(host().previewScene(), scene("Scene 3"));
	// In studio mode a click chooses the preview; the program scene has to stay as Return left it.
	EXPECT_EQ(host().programScene(), scene("Scene 2"));
	EXPECT_EQ(keyboardScene(), "Scene 3") << "the keyboard stays on its tile across the refresh";
}

// The keyboard's frame: dashed, in the theme's highlight colour, inside the
// tile's border, which keeps its own red or green.
TEST_F(GridAccess, FocusFrameDiffersFromTheProgramAndPreviewFrames)
{
	host().setStudioMode(true);
	host().setProgramScene(scene("Scene 1"));
	host().setPreviewScene(scene("Scene 2"));
	processEvents();
	EXPECT_FALSE(showsKeyboardFrame(tileOf("Scene 1")));
	EXPECT_FALSE(showsKeyboardFrame(tileOf("Scene 2")));

	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_EQ(keyboardScene(), "Scene 2");
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Left));
	ASSERT_EQ(keyboardScene(), "Scene 1");
	const QRgb highlight = probe.grid->palette().color(QPalette::Highlight).rgb();
	struct Framed {
		const char *scene;
		const char *border;
	};
	for (const Framed &framed : {Framed{"Scene 1", "#e55353"}, Framed{"Scene 2", "#40bd78"}}) {
		SCOPED_TRACE(framed.scene);
		ASSERT_NE(QColor(framed.border).rgb(), highlight);
		if (framed.scene != keyboardScene()) {
			ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Right));
		}
		const GridTile tile = keyboardTile();
		ASSERT_EQ(keyboardScene(), framed.scene);
		EXPECT_TRUE(showsKeyboardFrame(tile));
		EXPECT_EQ(support::frameColour(probe.grid, tile) | 0xff000000u, QColor(framed.border).rgb())
			<< "the border keeps its colour";
		// Dashed: along the frame's left side, runs of the highlight with gaps between.
		const QImage image = probe.viewport()->grab(tile.tile).toImage();
		int changes = 0;
		bool wasHighlight = false;
		for (int y = 6; y < image.height() - 6; ++y) {
			const bool isHighlight = (image.pixel(3, y) | 0xff000000u) == highlight;
			changes += y > 6 && isHighlight != wasHighlight;
			wasHighlight = isHighlight;
		}
		EXPECT_GE(changes, 4) << "the keyboard's frame is not dashed";
	}
	EXPECT_FALSE(showsKeyboardFrame(tileOf("Scene 1"))) << "the frame left with the keyboard";
}

/* ---- Screen readers --------------------------------------------------------------- */

// Qt's accessibility of the view: each tile is a child, a cell of the view's table.
QAccessibleInterface *accessibleTile(QListView *grid, const GridTile &tile)
{
	QAccessibleInterface *view = QAccessible::queryAccessibleInterface(grid);
	QAccessibleTableInterface *table = view ? view->tableInterface() : nullptr;
	return table && tile.valid() ? table->cellAt(tile.row, 0) : nullptr;
}

TEST_F(GridAccess, EachTileIsReadAsItsNameAndState)
{
	const auto spoken = [this](const std::string &name) {
		return support::spokenName(probe.grid, tileOf(name)).toStdString();
	};
	host().setProgramScene(scene("Scene 2"));
	processEvents();
	EXPECT_EQ(spoken("Scene 2"), "Scene 2, program");
	EXPECT_EQ(spoken("Scene 1"), "Scene 1");

	host().setStudioMode(true);
	host().setPreviewScene(scene("Scene 4"));
	processEvents();
	EXPECT_EQ(spoken("Scene 4"), "Scene 4, preview");
	EXPECT_EQ(spoken("Scene 2"), "Scene 2, program");
	host().setPreviewScene(scene("Scene 2"));
	processEvents();
	EXPECT_EQ(spoken("Scene 2"), "Scene 2, program and preview");
	EXPECT_EQ(spoken("Scene 4"), "Scene 4");

	host().renameScene(scene("Scene 2"), "Opening");
	processEvents();
	EXPECT_EQ(spoken("Opening"), "Opening, program and preview");

	// Every tile is a child of the view, in the grid's order.
	QAccessibleInterface *view = QAccessible::queryAccessibleInterface(probe.grid.data());
	ASSERT_NE(view, nullptr);
	EXPECT_EQ(view->childCount(), 12);
	QAccessibleInterface *tile = accessibleTile(probe.grid, tileOf("Scene 4"));
	ASSERT_NE(tile, nullptr);
	EXPECT_EQ(view->indexOfChild(tile), tileOf("Scene 4").row);
	EXPECT_EQ(tile->role(), QAccessible::ListItem);
}

// A screen reader presses a tile through its cell's one action, as a click
// does: the scene goes to program, or preview in studio mode. A click never
// leaves a tile selected, nor does the press.
TEST_F(GridAccess, AScreenReaderPressesATileAsAClick)
{
	const auto press = [this](const std::string &name) {
		QAccessibleInterface *tile = accessibleTile(probe.grid, tileOf(name));
		ASSERT_NE(tile, nullptr);
		QAccessibleActionInterface *actions = tile->actionInterface();
		ASSERT_NE(actions, nullptr);
		ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
		actions->doAction(QAccessibleActionInterface::toggleAction());
		processEvents();
		EXPECT_FALSE(tile->state().selected) << name;
	};
	press("Scene 3");
	EXPECT_EQ(host().programScene(), scene("Scene 3"));

	host().setStudioMode(true);
	processEvents();
	press("Scene 5");
	EXPECT_EQ(host().previewScene(), scene("Scene 5"));
	EXPECT_EQ(host().programScene(), scene("Scene 3"));

	clickTile(tileOf("Scene 6"));
	EXPECT_EQ(host().previewScene(), scene("Scene 6"));
	EXPECT_TRUE(probe.grid->selectionModel()->selectedIndexes().isEmpty());
}

// The grid's view, and what a screen reader is told of its tiles while it listens.
QObject *announcingView = nullptr;
std::vector<std::pair<QAccessibleInterface *, QString>> *announced = nullptr;

// A tile's name changed, or it has the focus: a screen reader reads it (again).
void recordAnnouncement(QAccessibleEvent *event)
{
	if (!announced || event->object() != announcingView ||
	    (event->type() != QAccessible::NameChanged && event->type() != QAccessible::Focus))
		return;
	if (QAccessibleInterface *iface = event->accessibleInterface())
		announced->emplace_back(iface, iface->text(QAccessible::Name));
}

TEST_F(GridAccess, AChangeOfStateIsAnnouncedOnTheFocusedTile)
{
	host().setProgramScene(scene("Scene 1"));
	processEvents();
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Right));
	const GridTile focused = keyboardTile();
	ASSERT_EQ(keyboardScene(), "Scene 2");
	QAccessibleInterface *iface = accessibleTile(probe.grid, focused);
	ASSERT_NE(iface, nullptr);
	EXPECT_TRUE(iface->state().focused);
	EXPECT_TRUE(iface->state().focusable);
	EXPECT_FALSE(accessibleTile(probe.grid, tileOf("Scene 1"))->state().focused);

	// As when a screen reader is running: the platform's bridge is active.
	QPlatformAccessibility *bridge = QGuiApplicationPrivate::platformIntegration()->accessibility();
	ASSERT_NE(bridge, nullptr);
	std::vector<std::pair<QAccessibleInterface *, QString>> seen;
	announced = &seen;
	announcingView = probe.grid;
	bridge->setActive(true);
	const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordAnnouncement);
	host().setProgramScene(scene("Scene 2"));
	processEvents();
	const size_t toldOfProgram = seen.size();
	host().renameScene(scene("Scene 2"), "Opening");
	processEvents();
	QAccessible::installUpdateHandler(previous);
	bridge->setActive(false);
	announced = nullptr;
	announcingView = nullptr;

	std::string heard;
	for (const auto &[tile, name] : seen)
		heard += " \"" + name.toStdString() + "\"";
	const auto told = [&](size_t from, const char *name) {
		const std::pair<QAccessibleInterface *, QString> expected(iface, QString::fromUtf8(name));
		return std::find(seen.begin() + static_cast<std::ptrdiff_t>(from), seen.end(), expected) != seen.end();
	};
	EXPECT_TRUE(told(0, "Scene 2, program")) << "the focused tile's new state is not told; told:" << heard;
	EXPECT_TRUE(told(toldOfProgram, "Opening, program"))
		<< "the focused tile's new name is not told; told:" << heard;
	for (const auto &[tile, name] : seen)
		EXPECT_EQ(tile, iface) << "told of a tile without the keyboard: " << name.toStdString();
}

class GridAccessGerman : public GridAccess {
protected:
	standin::HostOptions hostOptions() override
	{
		// Starts from the inherited options, so the scenes and the graphics setting stay and only
		// the language differs.
		standin::HostOptions options = GridAccess::hostOptions();
		options.locale = "de-DE";
		return options;
	}
	void SetUp() override
	{
		// Calls the host's SetUp directly: the one in DockHostTest looks for the panel by its
		// English texts and would fail here. The window is not activated, since the test below
		// sends no keys.
		HostFixture::SetUp();
		ASSERT_TRUE(moduleLoaded());
		probe = DockProbe::find(host().mainWindow(), QStringLiteral("Anzeigemodus"),
					QStringLiteral("Feste Szene"));
		ASSERT_TRUE(probe.complete());
		ASSERT_NO_FATAL_FAILURE(showLivePreview());
	}
};

TEST_F(GridAccessGerman, TilesAreReadInTheUsersLanguage)
{
	const auto spoken = [this](const std::string &name) {
		return support::spokenName(probe.grid, tileOf(name)).toStdString();
	};
	host().setStudioMode(true);
	host().setPreviewScene(scene("Scene 3"));
	processEvents();
	EXPECT_EQ(spoken("Scene 1"), "Scene 1, Programm");
	EXPECT_EQ(spoken("Scene 3"), "Scene 3, Vorschau");
	EXPECT_EQ(spoken("Scene 2"), "Scene 2");
	host().setPreviewScene(scene("Scene 1"));
	processEvents();
	EXPECT_EQ(spoken("Scene 1"), "Scene 1, Programm und Vorschau");
}

/* ---- Double-click ------------------------------------------------------------------- */

struct DoubleClickCase {
	const char *name;
	bool studio;
	bool transitionOnDoubleClick;
	bool onName; // on the tile's name line, else on its picture
	// This and the next are the scenes expected after the double-click. The test starts with Scene
	// 1 on program and double-clicks Scene 5.
	const char *program;
	const char *preview; // "" when there is none
};

// GoogleTest finds this by its name and prints the case's name in messages instead of its raw
// bytes.
void PrintTo(const DoubleClickCase &c, std::ostream *out)
{
	*out << c.name;
}

// In studio mode Scene 5 first goes to the preview. With the setting on, the transition then swaps
// the two, giving program 5 and preview 1; with it off, program 1 and preview 5 remain. Outside
// studio mode a click already puts Scene 5 on program, whatever the setting.
const DoubleClickCase doubleClickCases[] = {
	{"StudioSettingOnPreview", true, true, false, "Scene 5", "Scene 1"},
	{"StudioSettingOnName", true, true, true, "Scene 5", "Scene 1"},
	{"StudioSettingOff", true, false, false, "Scene 1", "Scene 5"},
	{"NoStudioSettingOn", false, true, false, "Scene 5", ""},
	{"NoStudioSettingOff", false, false, true, "Scene 5", ""},
};

// GridAccess is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second fixture base.
class DoubleClick : public GridAccess, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClick, TransitionsOnlyInStudioModeWithTheHostsSetting)
{
	const DoubleClickCase &c = GetParam();
	host().setProgramScene(scene("Scene 1"));
	host().setStudioMode(c.studio);
	config_set_bool(config(), "BasicWindow", "TransitionOnDoubleClick", c.transitionOnDoubleClick);
	processEvents();

	const GridTile tile = tileOf("Scene 5");
	ASSERT_TRUE(tile.valid());
	if (c.onName) {
		// The name is the tile's last line, below the picture and the state line.
		const QPoint at(tile.tile.center().x(), tile.tile.bottom() - 12);
		ASSERT_GT(at.y(), tile.picture.bottom() + 12);
		QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, at);
		QTest::mouseDClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, at);
		processEvents();
	} else {
		ASSERT_NO_FATAL_FAILURE(doubleClickTile(tile));
	}

	EXPECT_EQ(host().programScene(), scene(c.program));
	if (*c.preview)
		EXPECT_EQ(host().previewScene(), scene(c.preview));
	else
		EXPECT_EQ(host().previewScene(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, DoubleClick, ::testing::ValuesIn(doubleClickCases),
			 [](const ::testing::TestParamInfo<DoubleClickCase> &info) { return info.param.name; });

// The setting is read at the double-click: switched on in the host meanwhile, it applies at once.
TEST_F(GridAccess, TheHostsSettingAppliesAtOnce)
{
	host().setProgramScene(scene("Scene 1"));
	host().setStudioMode(true);
	config_set_bool(config(), "BasicWindow", "TransitionOnDoubleClick", false);
	processEvents();
	ASSERT_NO_FATAL_FAILURE(doubleClickTile(tileOf("Scene 2")));
	ASSERT_EQ(host().programScene(), scene("Scene 1"));
	ASSERT_EQ(host().previewScene(), scene("Scene 2"));

	config_set_bool(config(), "BasicWindow", "TransitionOnDoubleClick", true);
	ASSERT_NO_FATAL_FAILURE(doubleClickTile(tileOf("Scene 3")));
	EXPECT_EQ(host().programScene(), scene("Scene 3"));
}

} // namespace
