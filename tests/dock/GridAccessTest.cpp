// The grid as its new controls reach it, through the real module: tile size
// from the panel's menu and Ctrl + wheel, the keyboard, what a screen reader
// is told, and a double-click in studio mode.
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
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <util/config-file.h>

#include <map>
#include <set>

namespace {

std::vector<std::string> twelveScenes()
{
	std::vector<std::string> names;
	for (int i = 1; i <= 12; ++i)
		names.push_back("Scene " + std::to_string(i));
	return names;
}

class GridAccess : public DockHostTest {
protected:
	GridAccess() { startScenes = twelveScenes(); }

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(DockHostTest::SetUp());
		ASSERT_NO_FATAL_FAILURE(showLivePreview());
		ASSERT_NO_FATAL_FAILURE(activateMainWindow());
	}

	QFrame *tileOf(const std::string &name) { return probe.tile(QString::fromStdString(name)); }
	config_t *config() { return host().userConfig(); }

	size_t columns() const
	{
		std::set<int> lefts;
		for (QFrame *tile : probe.tiles())
			lefts.insert(tile->x());
		return lefts.size();
	}

	// The wheel turned over the first tile's preview.
	void wheel(int delta, Qt::KeyboardModifiers modifiers)
	{
		wheelOver(tileSurface(probe.tiles().front()), delta, modifiers);
	}

	// A right-click on the panel, then a click on each entry of `path` as
	// its menu opens. Returns the object names of the first menu's shown
	// entries ("-" for a separator), or nothing when the path could not be
	// walked (every menu is then closed with Escape).
	QStringList chooseFromPanelMenu(const QStringList &path)
	{
		QStringList offered;
		int step = 0;
		int polls = 0;
		QTimer timer;
		timer.setInterval(5);
		QObject::connect(&timer, &QTimer::timeout, [&] {
			auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
			if (!menu || !menu->isVisible())
				return;
			if (step == 0 && offered.isEmpty())
				for (QAction *offer : menu->actions())
					if (offer->isVisible())
						offered << (offer->isSeparator() ? QStringLiteral("-")
										 : offer->objectName());
			QAction *entry = nullptr;
			for (QAction *offer : menu->actions())
				if (step < path.size() && offer->objectName() == path[step])
					entry = offer;
			if (++polls > 400 || !entry) {
				if (polls > 400)
					QTest::keyClick(menu, Qt::Key_Escape);
				return;
			}
			++step;
			const QPoint at = menu->actionGeometry(entry).center();
			QTest::mouseMove(menu, at);
			QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
		});
		timer.start();
		const QPoint at(5, 5);
		QContextMenuEvent event(QContextMenuEvent::Mouse, at, probe.dock->mapToGlobal(at));
		QApplication::sendEvent(probe.dock, &event);
		processEvents();
		return step == path.size() ? offered : QStringList();
	}
};

/* ---- Tile size ---------------------------------------------------------------- */

TEST_F(GridAccess, TileSizeFromThePanelMenuAppliesAtOnceAndIsStored)
{
	const size_t medium = columns();
	const QStringList offered =
		chooseFromPanelMenu({QStringLiteral("vanteloTileSize"), QStringLiteral("vanteloTileSizeSmall")});
	EXPECT_EQ(offered, (QStringList{"actionSceneListMode", "actionSceneGridMode", "vanteloLivePreviewMode", "-",
					"vanteloTileSize", "vanteloRefresh"}));

	EXPECT_GT(columns(), medium);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Small");
	EXPECT_TRUE(config_get_bool(config(), "Vantelo", "LivePreview"));

	ASSERT_FALSE(chooseFromPanelMenu({QStringLiteral("vanteloTileSize"), QStringLiteral("vanteloTileSizeMedium")})
			     .isEmpty());
	EXPECT_EQ(columns(), medium);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Medium");
}

/* ---- Thumbnail refresh ------------------------------------------------------- */

// How many times each tile's picture is drawn over `frames` frames, once the
// drawing has settled; the stand-in's frames are 60 a second.
std::multiset<long> drawsOver(int frames)
{
	for (int i = 0; i < 2; ++i)
		standin::renderFrame();
	std::map<std::string, long> counts;
	for (int i = 0; i < frames; ++i) {
		standin::renderFrame();
		support::countPicturesDrawn(counts);
	}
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
		for (QFrame *tile : probe.tiles()) {
			if (!probe.intersectsView(tile))
				continue;
			const std::string name = tile->toolTip().toStdString();
			const size_t index = std::stoul(name.substr(name.find(' ') + 1)) - 1;
			const QRgb shown = support::pictureCentre(tileSurface(tile));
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
	EXPECT_EQ(chooseFromPanelMenu({QStringLiteral("vanteloLivePreviewMode")}),
		  (QStringList{"actionSceneListMode", "actionSceneGridMode", "vanteloLivePreviewMode"}));
}

TEST_F(GridAccess, CtrlWheelChangesTheTileSizeAndAPlainWheelDoesNot)
{
	const size_t medium = columns();
	wheel(-120, Qt::NoModifier);
	EXPECT_EQ(columns(), medium);
	EXPECT_EQ(config_get_string(config(), "Vantelo", "TileSize"), nullptr);

	wheel(-120, Qt::ControlModifier);
	EXPECT_GT(columns(), medium);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Small");

	// A smooth wheel adds up to whole steps: two thirds of a notch do nothing yet.
	wheel(40, Qt::ControlModifier);
	wheel(40, Qt::ControlModifier);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Small");
	wheel(40, Qt::ControlModifier);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Medium");
	EXPECT_EQ(columns(), medium);

	wheel(360, Qt::ControlModifier);
	EXPECT_STREQ(config_get_string(config(), "Vantelo", "TileSize"), "Large");
	EXPECT_LE(columns(), medium);
}

TEST_F(GridAccess, TheChosenSizeIsKeptAcrossARestart)
{
	wheel(-120, Qt::ControlModifier);
	const size_t small = columns();
	restart();
	ASSERT_TRUE(moduleLoaded());
	probe = DockProbe::find(host().mainWindow(), QStringLiteral("Display mode"), QStringLiteral("Fixed Scene"));
	ASSERT_TRUE(probe.complete());
	processEvents();
	ASSERT_TRUE(probe.dock->isVisible()) << "the live-preview view comes back by its own preference";
	EXPECT_EQ(columns(), small);
}

/* ---- Keyboard ------------------------------------------------------------------- */

TEST_F(GridAccess, TabEntersOnTheProgramTileAndLeavesToTheNextControl)
{
	host().setProgramScene(scene("Scene 3"));
	processEvents();
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	EXPECT_EQ(keyboardScene(), "Scene 3");

	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
	EXPECT_EQ(keyboardTile(), nullptr) << "Tab stays in the grid";
	QWidget *next = QApplication::focusWidget();
	EXPECT_FALSE(next && next->objectName() == QLatin1String("sceneTile"));
	for (QFrame *tile : probe.tiles())
		EXPECT_FALSE(tileName(tile)->hasFocus());

	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Backtab, Qt::ShiftModifier));
	EXPECT_EQ(keyboardScene(), "Scene 3");
}

TEST_F(GridAccess, InStudioModeTabEntersOnThePreviewTile)
{
	host().setStudioMode(true);
	host().setPreviewScene(scene("Scene 7"));
	processEvents();
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	EXPECT_EQ(keyboardScene(), "Scene 7");
}

TEST_F(GridAccess, KeysMoveBetweenTilesAndKeepTheFocusedOneInView)
{
	wheel(-120, Qt::ControlModifier); // small tiles: several columns
	const int n = static_cast<int>(columns());
	ASSERT_GE(n, 2);
	host().setProgramScene(scene("Scene 1"));
	processEvents();
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());

	struct Move {
		int key;
		int expected; // 1-based scene number
	};
	const Move moves[] = {
		{Qt::Key_Right, 2}, {Qt::Key_Down, 2 + n},  {Qt::Key_Left, 1 + n}, {Qt::Key_Up, 1}, {Qt::Key_End, 12},
		{Qt::Key_Home, 1},  {Qt::Key_PageDown, -1}, {Qt::Key_PageUp, 1},   {Qt::Key_Up, 1},
	};
	for (const Move &move : moves) {
		SCOPED_TRACE(QKeySequence(move.key).toString().toStdString());
		const std::string before = keyboardScene();
		ASSERT_NO_FATAL_FAILURE(press(move.key));
		QFrame *tile = keyboardTile();
		ASSERT_NE(tile, nullptr);
		if (move.expected > 0)
			EXPECT_EQ(keyboardScene(), "Scene " + std::to_string(move.expected));
		else
			EXPECT_NE(keyboardScene(), before);
		EXPECT_TRUE(probe.intersectsView(tile));
		const QRect inView = probe.inViewport(tile);
		EXPECT_TRUE(probe.scrollArea->viewport()->rect().contains(inView)) << "wholly in view";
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
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Right));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Space));
	EXPECT_EQ(host().previewScene(), scene("Scene 3"));
	EXPECT_EQ(host().programScene(), scene("Scene 2"));
	EXPECT_EQ(keyboardScene(), "Scene 3") << "the keyboard stays on its tile across the refresh";
}

// The keyboard's frame: in the theme's highlight colour inside the tile's
// border, which keeps its own red or green.
TEST_F(GridAccess, FocusFrameDiffersFromTheProgramAndPreviewFrames)
{
	host().setProgramScene(scene("Scene 1"));
	processEvents();
	QFrame *tile = tileOf("Scene 1");
	EXPECT_FALSE(showsKeyboardFrame(tile));

	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_EQ(keyboardTile(), tile);
	EXPECT_TRUE(showsKeyboardFrame(tile));
	const QImage image = tile->grab().toImage();
	EXPECT_EQ(image.pixel(0, image.height() / 2) | 0xff000000u, QColor("#e55353").rgb()) << "the border stays red";
}

/* ---- Screen readers --------------------------------------------------------------- */

QString spokenName(QWidget *widget)
{
	QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
	return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

TEST_F(GridAccess, EachTileIsReadAsItsNameAndState)
{
	host().setProgramScene(scene("Scene 2"));
	processEvents();
	EXPECT_EQ(spokenName(tileOf("Scene 2")), QStringLiteral("Scene 2, program"));
	EXPECT_EQ(spokenName(tileOf("Scene 1")), QStringLiteral("Scene 1"));

	host().setStudioMode(true);
	host().setPreviewScene(scene("Scene 4"));
	processEvents();
	EXPECT_EQ(spokenName(tileOf("Scene 4")), QStringLiteral("Scene 4, preview"));
	EXPECT_EQ(spokenName(tileOf("Scene 2")), QStringLiteral("Scene 2, program"));
	host().setPreviewScene(scene("Scene 2"));
	processEvents();
	EXPECT_EQ(spokenName(tileOf("Scene 2")), QStringLiteral("Scene 2, program and preview"));
	EXPECT_EQ(spokenName(tileOf("Scene 4")), QStringLiteral("Scene 4"));

	host().renameScene(scene("Scene 2"), "Opening");
	processEvents();
	EXPECT_EQ(spokenName(tileOf("Opening")), QStringLiteral("Opening, program and preview"));

	// A button that a screen reader can press like a click.
	QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(tileOf("Scene 4"));
	ASSERT_NE(iface, nullptr);
	EXPECT_EQ(iface->role(), QAccessible::Button);
	ASSERT_NE(iface->actionInterface(), nullptr);
	iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
	processEvents();
	EXPECT_EQ(host().previewScene(), scene("Scene 4"));
}

std::vector<std::pair<QObject *, QString>> *nameChanges = nullptr;

void recordNameChange(QAccessibleEvent *event)
{
	if (nameChanges && event->type() == QAccessible::NameChanged && event->accessibleInterface())
		nameChanges->emplace_back(event->object(), event->accessibleInterface()->text(QAccessible::Name));
}

TEST_F(GridAccess, AChangeOfStateIsAnnouncedOnTheFocusedTile)
{
	host().setProgramScene(scene("Scene 1"));
	processEvents();
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Right));
	QFrame *focused = keyboardTile();
	ASSERT_EQ(focused, tileOf("Scene 2"));
	QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focused);
	ASSERT_NE(iface, nullptr);
	EXPECT_TRUE(iface->state().focused);
	EXPECT_TRUE(iface->state().focusable);

	std::vector<std::pair<QObject *, QString>> seen;
	nameChanges = &seen;
	// As when a screen reader is running: the platform's bridge is active.
	QPlatformAccessibility *bridge = QGuiApplicationPrivate::platformIntegration()->accessibility();
	ASSERT_NE(bridge, nullptr);
	bridge->setActive(true);
	const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordNameChange);
	host().setProgramScene(scene("Scene 2"));
	processEvents();
	QAccessible::installUpdateHandler(previous);
	bridge->setActive(false);
	nameChanges = nullptr;

	const std::pair<QObject *, QString> announced(focused, QStringLiteral("Scene 2, program"));
	EXPECT_NE(std::find(seen.begin(), seen.end(), announced), seen.end());
}

class GridAccessGerman : public GridAccess {
protected:
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = GridAccess::hostOptions();
		options.locale = "de-DE";
		return options;
	}
	void SetUp() override
	{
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
	host().setStudioMode(true);
	host().setPreviewScene(scene("Scene 3"));
	processEvents();
	EXPECT_EQ(spokenName(tileOf("Scene 1")), QStringLiteral("Scene 1, Programm"));
	EXPECT_EQ(spokenName(tileOf("Scene 3")), QStringLiteral("Scene 3, Vorschau"));
	EXPECT_EQ(spokenName(tileOf("Scene 2")), QStringLiteral("Scene 2"));
}

/* ---- Double-click ------------------------------------------------------------------- */

struct DoubleClickCase {
	const char *name;
	bool studio;
	bool transitionOnDoubleClick;
	bool onName; // on the name button, else on the preview
	const char *program;
	const char *preview; // "" when there is none
};

void PrintTo(const DoubleClickCase &c, std::ostream *out)
{
	*out << c.name;
}

const DoubleClickCase doubleClickCases[] = {
	{"StudioSettingOnPreview", true, true, false, "Scene 5", "Scene 1"},
	{"StudioSettingOnName", true, true, true, "Scene 5", "Scene 1"},
	{"StudioSettingOff", true, false, false, "Scene 1", "Scene 5"},
	{"NoStudioSettingOn", false, true, false, "Scene 5", ""},
	{"NoStudioSettingOff", false, false, true, "Scene 5", ""},
};

class DoubleClick : public GridAccess, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClick, TransitionsOnlyInStudioModeWithTheHostsSetting)
{
	const DoubleClickCase &c = GetParam();
	host().setProgramScene(scene("Scene 1"));
	host().setStudioMode(c.studio);
	config_set_bool(config(), "BasicWindow", "TransitionOnDoubleClick", c.transitionOnDoubleClick);
	processEvents();

	QFrame *tile = tileOf("Scene 5");
	QWidget *target = c.onName ? static_cast<QWidget *>(tileName(tile)) : tileSurface(tile);
	QTest::mouseDClick(target, Qt::LeftButton);
	processEvents();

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
	QTest::mouseDClick(tileSurface(tileOf("Scene 2")), Qt::LeftButton);
	processEvents();
	ASSERT_EQ(host().programScene(), scene("Scene 1"));

	config_set_bool(config(), "BasicWindow", "TransitionOnDoubleClick", true);
	QTest::mouseDClick(tileSurface(tileOf("Scene 3")), Qt::LeftButton);
	processEvents();
	EXPECT_EQ(host().programScene(), scene("Scene 3"));
}

} // namespace
