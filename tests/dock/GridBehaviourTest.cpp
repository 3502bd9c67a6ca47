// The all-scenes grid through the real module: tiles that live across
// refreshes, their marks, clicks on them, and rendering only what is in view.
#include "DockHostTest.hpp"
#include "PopupWatcher.hpp"

#include <standin/ObsStandin.hpp>

#include <obs-nix-platform.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QMainWindow>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <set>

#include <ostream>

namespace {

std::vector<QPointer<QFrame>> tracked(const std::vector<QFrame *> &tiles)
{
	return std::vector<QPointer<QFrame>>(tiles.begin(), tiles.end());
}

int countEvents(const std::vector<obs_frontend_event> &events, obs_frontend_event which)
{
	return static_cast<int>(std::count(events.begin(), events.end(), which));
}

// The colour of a tile's border, read from the tile as Qt renders it.
QRgb borderColour(QFrame *tile)
{
	const QImage image = tile->grab().toImage();
	return image.pixel(0, image.height() / 2) | 0xff000000u;
}

class Grid : public DockHostTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(DockHostTest::SetUp());
		ASSERT_NO_FATAL_FAILURE(showLivePreview());
		ASSERT_EQ(probe.tiles().size(), startScenes.size());
	}

	QFrame *tileOf(const char *name) { return probe.tile(QString::fromUtf8(name)); }
};

/* ---- Tiles live across refreshes ----------------------------------------- */

TEST_F(Grid, RefreshWithTheSameScenesKeepsTilesDisplaysAndLayout)
{
	const std::vector<QPointer<QFrame>> before = tracked(probe.tiles());
	std::vector<obs_display_t *> displaysBefore;
	for (QFrame *tile : probe.tiles())
		displaysBefore.push_back(support::displayOf(tileSurface(tile)));
	const long created = standin::displaysCreated();
	// A full layout resets every column stretch; this one survives only without one.
	probe.grid()->setColumnStretch(0, 7);

	host().setProgramScene(scene("Scene 3"));
	host().renameScene(scene("Scene 1"), "Opening");
	host().setStudioMode(true);
	processEvents();

	const std::vector<QFrame *> after = probe.tiles();
	ASSERT_EQ(after.size(), before.size());
	for (size_t i = 0; i < after.size(); ++i) {
		EXPECT_EQ(after[i], before[i].data()) << i;
		EXPECT_EQ(support::displayOf(tileSurface(after[i])), displaysBefore[i]) << i;
	}
	EXPECT_EQ(standin::displaysCreated(), created);
	EXPECT_EQ(probe.grid()->columnStretch(0), 7);

	// Names, marks and the hint are nevertheless those of now.
	EXPECT_EQ(after[0]->toolTip(), QStringLiteral("Opening"));
	EXPECT_EQ(tileName(after[0])->text(), QStringLiteral("Opening"));
	EXPECT_EQ(tileState(after[2])->text(), QStringLiteral("PROGRAM / PREVIEW"));
	EXPECT_EQ(tileState(after[0])->text(), QStringLiteral("Scene"));
	EXPECT_EQ(probe.scrollArea->toolTip(), QStringLiteral("3 scenes. Click a scene to put it on preview."));
}

TEST_F(Grid, MovingASceneMovesItsTile)
{
	QPointer<QFrame> moved = tileOf("Scene 1");
	obs_display_t *display = support::displayOf(tileSurface(moved));
	ASSERT_TRUE(support::rendering(tileSurface(moved)));
	const long created = standin::displaysCreated();
	probe.grid()->setColumnStretch(0, 7);

	host().moveScene(0, 2);
	processEvents();

	const std::vector<QFrame *> tiles = probe.tiles();
	ASSERT_EQ(tiles.size(), 3u);
	EXPECT_EQ(tiles[2], moved.data());
	EXPECT_EQ(tiles[0]->toolTip(), QStringLiteral("Scene 2"));
	EXPECT_EQ(tiles[1]->toolTip(), QStringLiteral("Scene 3"));
	EXPECT_EQ(support::displayOf(tileSurface(moved)), display);
	EXPECT_TRUE(support::rendering(tileSurface(moved)));
	EXPECT_EQ(standin::displaysCreated(), created);
	EXPECT_EQ(probe.grid()->columnStretch(0), 1) << "a new order is laid out afresh";
}

TEST_F(Grid, RemovingASceneDeletesExactlyItsTile)
{
	const std::vector<QPointer<QFrame>> before = tracked(probe.tiles());

	host().removeScene(scene("Scene 2"));
	processEvents();

	EXPECT_FALSE(before[1]);
	EXPECT_EQ(probe.tiles(), (std::vector<QFrame *>{before[0].data(), before[2].data()}));
	EXPECT_EQ(probe.scrollArea->toolTip(), QStringLiteral("2 scenes. Click a scene to put it on program."));
}

TEST_F(Grid, AddingASceneCreatesExactlyOneTileInItsPlace)
{
	const std::vector<QPointer<QFrame>> before = tracked(probe.tiles());

	host().addScene("Scene 4");
	processEvents();

	const std::vector<QFrame *> tiles = probe.tiles();
	ASSERT_EQ(tiles.size(), 4u);
	for (size_t i = 0; i < before.size(); ++i)
		EXPECT_EQ(tiles[i], before[i].data()) << i;
	EXPECT_EQ(tiles[3]->toolTip(), QStringLiteral("Scene 4"));
	EXPECT_TRUE(tiles[3]->isVisible());
}

/* ---- Marks ------------------------------------------------------------------ */

struct MarkCase {
	const char *name;
	bool studio;
	const char *program;
	const char *preview; // with studio mode on
	const char *texts[3];
	QRgb colours[3];
};

void PrintTo(const MarkCase &c, std::ostream *out)
{
	*out << c.name;
}

constexpr QRgb red = 0xffe55353, green = 0xff40bd78, grey = 0xff737780;

const MarkCase markCases[] = {
	{"StudioOff", false, "Scene 1", nullptr, {"PROGRAM", "Scene", "Scene"}, {red, grey, grey}},
	{"StudioOffProgramLast", false, "Scene 3", nullptr, {"Scene", "Scene", "PROGRAM"}, {grey, grey, red}},
	{"StudioOn", true, "Scene 1", "Scene 2", {"PROGRAM", "PREVIEW", "Scene"}, {red, green, grey}},
	{"StudioOnSameScene", true, "Scene 3", "Scene 3", {"Scene", "Scene", "PROGRAM / PREVIEW"}, {grey, grey, red}},
};

class GridMarks : public Grid, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(GridMarks, StateLineAndBorderFollowProgramAndPreview)
{
	const MarkCase &c = GetParam();
	host().setStudioMode(c.studio);
	host().setProgramScene(scene(c.program));
	if (c.preview)
		host().setPreviewScene(scene(c.preview));
	processEvents();

	const std::vector<QFrame *> tiles = probe.tiles();
	ASSERT_EQ(tiles.size(), 3u);
	for (size_t i = 0; i < tiles.size(); ++i) {
		SCOPED_TRACE(tiles[i]->toolTip().toStdString());
		EXPECT_EQ(tileState(tiles[i])->text(), QString::fromUtf8(c.texts[i]));
		EXPECT_EQ(borderColour(tiles[i]), c.colours[i]);
		EXPECT_EQ(tileName(tiles[i])->accessibleName(), QStringLiteral("Select scene ") + tiles[i]->toolTip());
		EXPECT_EQ(tileSurface(tiles[i])->accessibleName(), tiles[i]->toolTip());
	}
}

INSTANTIATE_TEST_SUITE_P(Table, GridMarks, ::testing::ValuesIn(markCases),
			 [](const ::testing::TestParamInfo<MarkCase> &info) { return std::string(info.param.name); });

/* ---- Names under the host's theme -------------------------------------------- */

// The host's themes pad push buttons; every name must still show whole, or
// elided, inside what the button's style leaves for its text.
class GridThemed : public Grid {
protected:
	GridThemed() { startScenes = {"Opening titles with the sponsor loop and countdown", "Interview", "Break"}; }
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = Grid::hostOptions();
		options.styleSheet = "QPushButton { padding: 4px 8px; border: 1px solid #3c404b; }";
		return options;
	}
};

// Every name shows whole, or elided, inside its button, and every button inside its tile.
void expectNamesFit(const DockProbe &probe)
{
	for (QFrame *tile : probe.tiles()) {
		SCOPED_TRACE(tile->toolTip().toStdString());
		QPushButton *button = tileName(tile);
		ASSERT_NE(button, nullptr);
		EXPECT_GE(button->height(), button->sizeHint().height());

		QStyleOptionButton option;
		option.initFrom(button);
		option.features = QStyleOptionButton::Flat;
		const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
		const QFontMetrics metrics(button->font());
		EXPECT_GE(room.height(), metrics.height());
		EXPECT_LE(metrics.horizontalAdvance(button->text()), room.width()) << button->text().toStdString();
		EXPECT_LE(tile->geometry().bottom(), probe.grid()->parentWidget()->height());
		EXPECT_GE(tile->rect().bottom(), button->geometry().bottom());
	}
}

TEST_F(GridThemed, EveryNameFitsInsideItsButton)
{
	expectNamesFit(probe);
	EXPECT_NE(tileName(probe.tiles()[0])->text(), probe.tiles()[0]->toolTip()) << "the long name is elided";
}

// The host changes its theme, or the user the font, while the grid is open: the
// viewport keeps its width, yet every name button grows.
struct LiveStyleCase {
	const char *name;
	const char *styleSheet; // the host's new theme
};

const LiveStyleCase liveStyleCases[] = {
	{"MorePadding", "QPushButton { padding: 14px 8px; border: 2px solid #3c404b; }"},
	{"LargerFont", "QPushButton { padding: 4px 8px; border: 1px solid #3c404b; font-size: 24px; }"},
};

class GridLiveStyle : public GridThemed, public ::testing::WithParamInterface<LiveStyleCase> {};

TEST_P(GridLiveStyle, EveryNameStillFitsAfterwards)
{
	const int viewportWidth = probe.scrollArea->viewport()->width();
	const int buttonHeight = tileName(probe.tiles()[0])->height();
	// A full layout resets every column stretch; this one survives only without one.
	probe.grid()->setColumnStretch(0, 7);

	qApp->setStyleSheet(QString::fromUtf8(GetParam().styleSheet));
	processEvents();

	ASSERT_EQ(probe.scrollArea->viewport()->width(), viewportWidth) << "the grid keeps its width";
	ASSERT_EQ(probe.grid()->columnStretch(0), 7) << "the grid is not laid out afresh";
	ASSERT_GT(tileName(probe.tiles()[0])->sizeHint().height(), buttonHeight) << "the change grows the buttons";
	expectNamesFit(probe);
	for (QFrame *tile : probe.tiles()) {
		SCOPED_TRACE(tile->toolTip().toStdString());
		// Nothing else in the tile gives way to the taller name: the parts keep
		// their heights, one below the other, inside the tile's frame.
		const QWidget *parts[] = {tileSurface(tile), tileState(tile), tileName(tile)};
		for (size_t i = 0; i < std::size(parts); ++i) {
			EXPECT_EQ(parts[i]->height(), parts[i]->minimumHeight()) << i;
			if (i > 0) {
				EXPECT_GT(parts[i]->geometry().top(), parts[i - 1]->geometry().bottom()) << i;
			}
		}
		EXPECT_LE(tileName(tile)->geometry().bottom(), tile->contentsRect().bottom());
		EXPECT_EQ(support::rendering(tileSurface(tile)), probe.intersectsView(tile));
	}
}

INSTANTIATE_TEST_SUITE_P(Table, GridLiveStyle, ::testing::ValuesIn(liveStyleCases),
			 [](const ::testing::TestParamInfo<LiveStyleCase> &info) {
				 return std::string(info.param.name);
			 });

/* ---- Clicks ------------------------------------------------------------------ */

TEST_F(Grid, ClickOnAPreviewOrANameSwitchesTheProgramSceneOnce)
{
	ASSERT_EQ(host().programScene(), scene("Scene 1"));

	host().clearEventsSent();
	QTest::mouseClick(tileSurface(tileOf("Scene 2")), Qt::LeftButton);
	EXPECT_EQ(host().programScene(), scene("Scene 2"));
	EXPECT_EQ(countEvents(host().eventsSent(), OBS_FRONTEND_EVENT_SCENE_CHANGED), 1);

	host().clearEventsSent();
	QTest::mouseClick(tileName(tileOf("Scene 3")), Qt::LeftButton);
	EXPECT_EQ(host().programScene(), scene("Scene 3"));
	EXPECT_EQ(countEvents(host().eventsSent(), OBS_FRONTEND_EVENT_SCENE_CHANGED), 1);

	// The marks follow through the host's event, not the click itself.
	processEvents();
	EXPECT_EQ(tileState(tileOf("Scene 3"))->text(), QStringLiteral("PROGRAM"));
}

TEST_F(Grid, ClickInStudioModeSwitchesOnlyThePreviewScene)
{
	host().setStudioMode(true);
	processEvents();

	for (QWidget *target : {tileSurface(tileOf("Scene 2")), static_cast<QWidget *>(tileName(tileOf("Scene 3")))}) {
		host().clearEventsSent();
		QTest::mouseClick(target, Qt::LeftButton);
		const std::vector<obs_frontend_event> events = host().eventsSent();
		EXPECT_EQ(countEvents(events, OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED), 1);
		EXPECT_EQ(countEvents(events, OBS_FRONTEND_EVENT_SCENE_CHANGED), 0);
		EXPECT_EQ(host().programScene(), scene("Scene 1"));
	}
	EXPECT_EQ(host().previewScene(), scene("Scene 3"));
}

TEST_F(Grid, ClicksThatAreNotAChoiceChangeNothing)
{
	QWidget *surface = tileSurface(tileOf("Scene 2"));
	host().clearEventsSent();

	QTest::mouseClick(surface, Qt::RightButton);
	QTest::mousePress(surface, Qt::LeftButton);
	QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(surface->width() + 5, surface->height() / 2));
	QTest::mouseClick(tileName(tileOf("Scene 2")), Qt::RightButton);
	processEvents();

	EXPECT_EQ(host().programScene(), scene("Scene 1"));
	EXPECT_TRUE(host().eventsSent().empty());
}

// A right-click on a tile's preview opens the panel's menu from inside the
// event that the preview is delivering; choosing the host's list there ends
// the grid. When the switch returns, nothing of the grid may render or hold a
// scene, and the tile must still be there for the event that is running; it
// goes once control is back in the event loop.
TEST_F(Grid, ChoosingTheListFromATilesOwnMenuEndsTheGridSafely)
{
	processEvents();
	QPointer<QFrame> tile = tileOf("Scene 2");
	QPointer<QWidget> surface = tileSurface(tile);
	ASSERT_TRUE(support::rendering(surface));
	const std::vector<QPointer<QFrame>> before = tracked(probe.tiles());

	struct AtSwitch {
		bool tileAlive = false, tileHidden = false;
		int gridItems = -1;
		long showing = -1;
	} seen;
	PopupWatcher watcher([&](QMenu *menu) {
		PopupWatcher::choose(menu, host().listModeAction());
		seen.tileAlive = !tile.isNull() && !surface.isNull();
		seen.tileHidden = tile && tile->isHidden();
		seen.gridItems = probe.grid()->count();
		seen.showing = 0;
		for (obs_source_t *each : host().scenes())
			seen.showing += standin::showingCount(each);
	});
	rightClickThroughWindowSystem(surface);

	ASSERT_EQ(watcher.menusOpened(), 1);
	EXPECT_TRUE(seen.tileAlive) << "the tile was deleted inside its own event";
	EXPECT_TRUE(seen.tileHidden);
	EXPECT_EQ(seen.gridItems, 0);
	EXPECT_EQ(seen.showing, 0);
	EXPECT_TRUE(host().sceneList()->isVisible());
	EXPECT_FALSE(probe.dock->isVisible());

	processEvents();
	for (const QPointer<QFrame> &gone : before)
		EXPECT_TRUE(gone.isNull());
	EXPECT_TRUE(probe.tiles().empty());
	EXPECT_TRUE(standin::offscreenPictures().empty()) << "a tile's picture is still drawn";
	EXPECT_EQ(standin::outstanding().renderedCallbacks, 0);
}

// The host removes a scene while the panel's menu, opened by a right-click on
// that scene's tile, runs its own event loop inside the tile's event: in that
// loop the tile leaves the grid, draws nothing and lets its scene go; once the
// menu is closed it is gone, and nothing touched it after it was deleted (the
// sanitizer builds run this too).
TEST_F(Grid, ASceneRemovedWhileItsTilesMenuIsOpenLeavesTheGridAtOnce)
{
	processEvents();
	QPointer<QFrame> tile = tileOf("Scene 2");
	QPointer<QWidget> surface = tileSurface(tile);
	ASSERT_TRUE(support::rendering(surface));
	const long refsBefore = standin::outstanding().sourceRefs;
	const long refsOnScene = standin::clientRefCount(scene("Scene 2"));
	ASSERT_GT(refsOnScene, 0);

	struct AtRemoval {
		int gridItems = -1;
		long sourceRefs = -1;
		bool drawn = true;
	} seen;
	PopupWatcher watcher([&](QMenu *menu) {
		host().removeScene(scene("Scene 2"));
		// What the menu's own loop delivers.
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents();
		seen.gridItems = probe.grid()->count();
		seen.sourceRefs = standin::outstanding().sourceRefs;
		standin::renderFrame();
		const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
		seen.drawn = std::any_of(drawn.begin(), drawn.end(), [](const standin::DrawRecord &picture) {
			return picture.sourceName == "Scene 2";
		});
		PopupWatcher::dismiss(menu);
	});
	rightClickThroughWindowSystem(surface);

	ASSERT_EQ(watcher.menusOpened(), 1);
	EXPECT_EQ(seen.gridItems, 2);
	EXPECT_EQ(seen.sourceRefs, refsBefore - refsOnScene) << "the removed scene is still held";
	EXPECT_FALSE(seen.drawn) << "the removed scene is still drawn";

	processEvents();
	EXPECT_TRUE(tile.isNull());
	EXPECT_EQ(probe.tiles().size(), 2u);
}

TEST_F(Grid, ClickOnARemovedSceneChangesNothing)
{
	QPointer<QFrame> tile = tileOf("Scene 3");

	// The removal's refresh is still queued: the tile is there, its scene is not.
	host().removeScene(scene("Scene 3"));
	host().clearEventsSent();
	QTest::mouseClick(tileSurface(tile), Qt::LeftButton);
	QTest::mouseClick(tileName(tile), Qt::LeftButton);

	EXPECT_EQ(host().programScene(), scene("Scene 1"));
	EXPECT_TRUE(host().eventsSent().empty());
	processEvents();
	EXPECT_EQ(probe.tiles().size(), 2u);
}

/* ---- What every kind of refresh leaves ------------------------------------------ */

struct RefreshCase {
	const char *name;
	std::function<void(standin::Host &, const DockProbe &)> step;
};

void PrintTo(const RefreshCase &c, std::ostream *out)
{
	*out << c.name;
}

class GridRefresh : public Grid, public ::testing::WithParamInterface<RefreshCase> {
protected:
	GridRefresh()
	{
		startScenes.clear();
		for (int i = 1; i <= 16; ++i)
			startScenes.push_back("Scene " + std::to_string(i));
	}

	// Every tile shows its scene as the host has it now: order, names, marks,
	// tooltips, accessible names, its picture in the scene's colour; it renders
	// exactly while in view, off screen: no tile has a display.
	void expectTilesMatchHost()
	{
		const std::vector<obs_source_t *> scenes = host().scenes();
		const std::vector<QFrame *> tiles = probe.tiles();
		ASSERT_EQ(tiles.size(), scenes.size());
		const bool studio = host().studioMode();
		for (size_t i = 0; i < tiles.size(); ++i) {
			const QString name = QString::fromUtf8(obs_source_get_name(scenes[i]));
			SCOPED_TRACE(name.toStdString());
			QFrame *tile = tiles[i];
			const bool program = scenes[i] == host().programScene();
			const bool preview = studio && scenes[i] == host().previewScene();
			const char *text = program && preview ? "PROGRAM / PREVIEW"
					   : program          ? "PROGRAM"
					   : preview          ? "PREVIEW"
							      : "Scene";
			EXPECT_EQ(tileState(tile)->text(), QString::fromUtf8(text));
			EXPECT_EQ(borderColour(tile), program ? red : preview ? green : grey);
			EXPECT_EQ(tile->toolTip(), name);
			EXPECT_EQ(tileName(tile)->toolTip(), name);
			EXPECT_EQ(tileName(tile)->text(), name);
			EXPECT_EQ(tileName(tile)->accessibleName(), QStringLiteral("Select scene ") + name);
			EXPECT_EQ(tileSurface(tile)->accessibleName(), name);
			EXPECT_EQ(support::rendering(tileSurface(tile)), probe.intersectsView(tile));
			EXPECT_EQ(support::displayOf(tileSurface(tile)), nullptr);
			if (probe.intersectsView(tile)) {
				EXPECT_EQ(support::pictureCentre(tileSurface(tile)), standin::sourceColor(scenes[i]));
			}
		}
		long inView = 0;
		for (QFrame *tile : tiles)
			inView += probe.intersectsView(tile) ? 1 : 0;
		EXPECT_EQ(static_cast<long>(standin::offscreenPictures().size()), inView);
		EXPECT_EQ(support::displayOf(probe.preview), nullptr)
			<< "the single preview is never shown in the grid mode";
	}

	static constexpr QRgb red = 0xffe55353, green = 0xff40bd78, grey = 0xff737780;
};

TEST_P(GridRefresh, TilesShowTheHostsStateAfterwards)
{
	ASSERT_GT(probe.scrollArea->verticalScrollBar()->maximum(), 0) << "some tiles must be out of view";
	ASSERT_NO_FATAL_FAILURE(expectTilesMatchHost());
	GetParam().step(host(), probe);
	processEvents();
	ASSERT_NO_FATAL_FAILURE(expectTilesMatchHost());
	// Twice: a refresh that finds everything as it is must leave it so.
	GetParam().step(host(), probe);
	processEvents();
	ASSERT_NO_FATAL_FAILURE(expectTilesMatchHost());
}

const RefreshCase refreshCases[] = {
	{"NothingChanged",
	 [](standin::Host &h, const DockProbe &) { h.sendEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED); }},
	{"Renamed",
	 [](standin::Host &h, const DockProbe &) {
		 obs_source_t *second = h.scenes()[1];
		 h.renameScene(second, obs_source_get_name(second) + std::string("+"));
	 }},
	{"Moved", [](standin::Host &h, const DockProbe &) { h.moveScene(0, 2); }},
	{"MovedFromOutOfView", [](standin::Host &h, const DockProbe &) { h.moveScene(15, 0); }},
	{"Added",
	 [](standin::Host &h, const DockProbe &) { h.addScene("Added " + std::to_string(h.scenes().size())); }},
	{"AddedAtTheTop",
	 [](standin::Host &h, const DockProbe &) {
		 h.addScene("Top " + std::to_string(h.scenes().size()));
		 h.moveScene(static_cast<int>(h.scenes().size()) - 1, 0);
	 }},
	{"Removed", [](standin::Host &h, const DockProbe &) { h.removeScene(h.scenes()[0]); }},
	{"ProgramChanged",
	 [](standin::Host &h, const DockProbe &) {
		 h.setProgramScene(h.scenes()[h.programScene() == h.scenes()[1] ? 2 : 1]);
	 }},
	{"StudioPreviewChanged",
	 [](standin::Host &h, const DockProbe &) {
		 h.setStudioMode(true);
		 h.setPreviewScene(h.scenes()[h.previewScene() == h.scenes()[3] ? 0 : 3]);
	 }},
	{"StudioModeToggled", [](standin::Host &h, const DockProbe &) { h.setStudioMode(!h.studioMode()); }},
	{"Scrolled",
	 [](standin::Host &, const DockProbe &p) {
		 QScrollBar *bar = p.scrollArea->verticalScrollBar();
		 bar->setValue(bar->value() == 0 ? bar->maximum() : 0);
	 }},
	{"Widened",
	 [](standin::Host &h, const DockProbe &) {
		 QDockWidget *dock = h.scenesDock();
		 h.mainWindow()->resizeDocks({dock}, {dock->width() < 400 ? 430 : 300}, Qt::Horizontal);
	 }},
};

INSTANTIATE_TEST_SUITE_P(Table, GridRefresh, ::testing::ValuesIn(refreshCases),
			 [](const ::testing::TestParamInfo<RefreshCase> &info) {
				 return std::string(info.param.name);
			 });

/* ---- Rendering only what is in view ------------------------------------------ */

class GridCulling : public Grid {
protected:
	GridCulling()
	{
		startScenes.clear();
		for (int i = 1; i <= 40; ++i)
			startScenes.push_back("Scene " + std::to_string(i));
	}

	// Every tile renders exactly when it intersects the view; returns how many do.
	int checkRenderingMatchesView()
	{
		int inView = 0;
		for (QFrame *tile : probe.tiles()) {
			const bool visible = probe.intersectsView(tile);
			inView += visible ? 1 : 0;
			EXPECT_EQ(support::rendering(tileSurface(tile)), visible) << tile->toolTip().toStdString();
		}
		EXPECT_EQ(static_cast<long>(standin::offscreenPictures().size()), inView);
		return inView;
	}

	void scrollTo(int value)
	{
		probe.scrollArea->verticalScrollBar()->setValue(value);
		processEvents();
	}
};

TEST_F(GridCulling, OnlyTilesInViewRender)
{
	const int inView = checkRenderingMatchesView();
	EXPECT_GT(inView, 0);
	EXPECT_LT(inView, 40);
	ASSERT_GT(probe.scrollArea->verticalScrollBar()->maximum(), 0);
}

TEST_F(GridCulling, ScrollingSwitchesTilesAtTheEdgeOfTheView)
{
	QFrame *first = probe.tiles().front();
	obs_source_t *firstScene = scene("Scene 1");
	ASSERT_TRUE(support::rendering(tileSurface(first)));
	ASSERT_EQ(standin::showingCount(firstScene), 1);

	// Partly out of view: still rendering.
	scrollTo(first->geometry().top() + first->height() / 2);
	EXPECT_TRUE(probe.intersectsView(first));
	EXPECT_TRUE(support::rendering(tileSurface(first)));
	checkRenderingMatchesView();

	// Fully out of view: off, and the scene no longer counts as showing.
	scrollTo(first->geometry().bottom() + 1);
	EXPECT_FALSE(probe.intersectsView(first));
	EXPECT_FALSE(support::rendering(tileSurface(first)));
	EXPECT_EQ(standin::showingCount(firstScene), 0);
	checkRenderingMatchesView();

	QFrame *last = probe.tiles().back();
	scrollTo(probe.scrollArea->verticalScrollBar()->maximum());
	EXPECT_TRUE(support::rendering(tileSurface(last)));
	checkRenderingMatchesView();
}

TEST_F(GridCulling, HidingThePanelSwitchesEveryTileOff)
{
	QDockWidget *scenesDock = host().scenesDock();
	scenesDock->hide();
	processEvents();
	for (QFrame *tile : probe.tiles())
		EXPECT_FALSE(support::rendering(tileSurface(tile))) << tile->toolTip().toStdString();
	for (obs_source_t *each : host().scenes())
		EXPECT_EQ(standin::showingCount(each), 0);

	scenesDock->show();
	processEvents();
	EXPECT_GT(checkRenderingMatchesView(), 0);
}

/* ---- Nothing renders that nobody can see ------------------------------------- */

// A way the user puts the panel out of sight, and the way back.
struct UnseenCase {
	const char *name;
	std::function<void(standin::Host &)> hide;
	std::function<void(standin::Host &)> restore;
};

void PrintTo(const UnseenCase &c, std::ostream *os)
{
	*os << c.name;
}

long enabledDisplays()
{
	long enabled = 0;
	for (const standin::DisplayInfo &info : standin::displays())
		enabled += info.enabled ? 1 : 0;
	return enabled;
}

// Another dock sharing the Scenes panel's place as a tab, as the host's own docks can.
QDockWidget *tabifiedDock(standin::Host &h)
{
	QDockWidget *other = h.mainWindow()->findChild<QDockWidget *>(QStringLiteral("otherDock"));
	if (!other) {
		other = new QDockWidget(QStringLiteral("Sources"), h.mainWindow());
		other->setObjectName(QStringLiteral("otherDock"));
		other->setWidget(new QWidget(other));
		h.mainWindow()->addDockWidget(Qt::LeftDockWidgetArea, other);
		h.mainWindow()->tabifyDockWidget(h.scenesDock(), other);
	}
	return other;
}

const UnseenCase unseenCases[] = {
	{"MainWindowMinimized", [](standin::Host &h) { h.mainWindow()->showMinimized(); },
	 [](standin::Host &h) { h.mainWindow()->showNormal(); }},
	{"MainWindowHiddenToTheTray", [](standin::Host &h) { h.mainWindow()->hide(); },
	 [](standin::Host &h) { h.mainWindow()->show(); }},
	{"ScenesPanelClosed", [](standin::Host &h) { h.scenesDock()->close(); },
	 [](standin::Host &h) { h.scenesDock()->show(); }},
	{"ScenesPanelAHiddenTab", [](standin::Host &h) { tabifiedDock(h)->raise(); },
	 [](standin::Host &h) { h.scenesDock()->raise(); }},
};

class GridUnseen : public GridCulling, public ::testing::WithParamInterface<UnseenCase> {};

TEST_P(GridUnseen, EveryDisplayStopsAndStartsAgainOnReturn)
{
	const UnseenCase &c = GetParam();
	if (std::string(c.name) == "ScenesPanelAHiddenTab") {
		// The tab bar appears when the second dock joins; the grid settles to it first.
		tabifiedDock(host());
		host().scenesDock()->raise();
		processEvents();
	}
	const int inView = checkRenderingMatchesView();
	ASSERT_GT(inView, 0);
	const long created = standin::displaysCreated();

	c.hide(host());
	processEvents();
	EXPECT_EQ(enabledDisplays(), 0);
	for (QFrame *tile : probe.tiles())
		EXPECT_FALSE(support::rendering(tileSurface(tile))) << tile->toolTip().toStdString();

	c.restore(host());
	processEvents();
	EXPECT_EQ(checkRenderingMatchesView(), inView);
	// Back on the displays it had: none made anew.
	EXPECT_EQ(standin::displaysCreated(), created);
}

INSTANTIATE_TEST_SUITE_P(Table, GridUnseen, ::testing::ValuesIn(unseenCases),
			 [](const ::testing::TestParamInfo<UnseenCase> &info) { return std::string(info.param.name); });

// Nothing of a tile is a window of its own, so nothing is a subsurface under
// Wayland: the grid shows and renders a tile half scrolled out as under X11,
// and the wheel scrolls by its own steps, not by rows.
class GridCullingWayland : public GridCulling {
protected:
	void SetUp() override
	{
		obs_set_nix_platform(OBS_NIX_PLATFORM_WAYLAND);
		GridCulling::SetUp();
	}
	void TearDown() override
	{
		GridCulling::TearDown();
		obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
	}
};

TEST_F(GridCullingWayland, PartlyVisibleTilesShowAndRenderAsUnderX11)
{
	QFrame *first = probe.tiles().front();
	scrollTo(first->geometry().top() + first->height() / 2);
	EXPECT_TRUE(first->isVisible());
	EXPECT_TRUE(support::rendering(tileSurface(first)));
	EXPECT_GT(checkRenderingMatchesView(), 0);
	for (QFrame *tile : probe.tiles())
		EXPECT_TRUE(tile->isVisible()) << tile->toolTip().toStdString();

	scrollTo(0);
	QScrollBar *bar = probe.scrollArea->verticalScrollBar();
	wheelOver(probe.scrollArea->viewport(), -120);
	processEvents();
	EXPECT_EQ(bar->value(), std::min(bar->maximum(), QApplication::wheelScrollLines() * bar->singleStep()));
	checkRenderingMatchesView();
}

} // namespace
