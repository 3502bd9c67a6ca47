// Drag to reorder in the all-scenes grid, through the real module with the
// user's mouse on the grid's viewport: a press on a tile, the pointer moved in
// steps with the button held, the release. The host's order, its saved
// collection and the grid follow a drop; program, preview and the host's
// scenes list's current row do not change; the drop marker shows where the
// scene would go; Escape, a short move, the filter and the host's own changes
// during a drag move nothing that the user did not drop.
#include "DockHostTest.hpp"
#include "PopupWatcher.hpp"

#include <standin/ObsStandin.hpp>

#include <obs-frontend-api.h>

#include <QApplication>
#include <QColor>
#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

const Names sevenScenes = {"Intro", "Camera", "Slides", "Guest", "Break", "Outro", "Credits"};

// The Scenes panel's width at which the seven tiles of medium size lie in
// three rows of three, three and one.
constexpr int threeColumnsWidth = 480;

// Steps of each pointer move with the button held.
constexpr int moveSteps = 8;

// A colour of its own for each of `count` scenes, none near the theme's
// highlight (saturated blue) or the marks' colours.
std::vector<uint32_t> ownColours(size_t count)
{
	std::vector<uint32_t> colours;
	for (size_t i = 0; i < count; ++i)
		colours.push_back(QColor::fromHsv(static_cast<int>(i * 330 / count), 110, 170).rgb());
	return colours;
}

std::string nameOf(obs_source_t *source)
{
	return source ? obs_source_get_name(source) : "(none)";
}

Names frontendScenes()
{
	obs_frontend_source_list list = {};
	obs_frontend_get_scenes(&list);
	Names names;
	for (size_t i = 0; i < list.sources.num; ++i)
		names.push_back(nameOf(list.sources.array[i]));
	obs_frontend_source_list_free(&list);
	return names;
}

// The scene names of a collection file, in the order it keeps them.
Names savedScenes(const std::string &path)
{
	QFile file(QString::fromStdString(path));
	if (!file.open(QIODevice::ReadOnly))
		return {"(no file)"};
	Names names;
	for (const QJsonValue &scene : QJsonDocument::fromJson(file.readAll()).object().value("scenes").toArray())
		names.push_back(scene.toObject().value("name").toString().toStdString());
	return names;
}

// Counts the mouse moves that reach a widget with the left button held, as a
// drag's moves must.
class HeldMoves : public QObject {
public:
	int count = 0;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (event->type() == QEvent::MouseMove &&
		    (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
			++count;
		return QObject::eventFilter(watched, event);
	}
};

/* ---- The fixture ----------------------------------------------------------------- */

class GridReorder : public DockHostTest {
protected:
	GridReorder() { startScenes = sevenScenes; }

	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = DockHostTest::hostOptions();
		options.defaultSceneColors = ownColours(startScenes.size());
		return options;
	}

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(DockHostTest::SetUp());
		ASSERT_NO_FATAL_FAILURE(showPanel());
		ASSERT_EQ(probe.names(), startScenes);
		const QRgb highlight = probe.grid->palette().color(QPalette::Highlight).rgb();
		for (obs_source_t *each : host().scenes())
			ASSERT_NE(standin::sourceColor(each) | 0xff000000u, highlight) << nameOf(each);
	}

	void TearDown() override
	{
		// A test that stopped with the button held lets it go, or the next test's
		// moves would carry it.
		if (held && probe.viewport())
			QTest::mouseRelease(probe.viewport(), Qt::LeftButton, Qt::NoModifier, pointer);
		held = false;
		DockHostTest::TearDown();
	}

	// The grid in a Scenes panel wide enough for three tiles a row, the main window active.
	void showPanel()
	{
		if (!probe.dock->isVisible()) {
			ASSERT_NO_FATAL_FAILURE(showLivePreview());
		}
		ASSERT_NO_FATAL_FAILURE(activateMainWindow());
		QDockWidget *dock = host().scenesDock();
		host().mainWindow()->resizeDocks({dock}, {threeColumnsWidth}, Qt::Horizontal);
		processEvents();
		moves.count = 0;
		probe.viewport()->installEventFilter(&moves);
	}

	// Program "Intro"; in studio mode, preview "Outro".
	void setMarks(bool studio)
	{
		host().setProgramScene(scene("Intro"));
		if (studio) {
			host().setStudioMode(true);
			host().setPreviewScene(scene("Outro"));
		}
		processEvents();
	}

	GridTile tileOf(const std::string &name) const { return probe.tile(QString::fromStdString(name)); }

	// Where the pointer drops a scene just before or just after a tile: on the
	// tile's near quarter.
	static QPoint before(const GridTile &tile)
	{
		return {tile.tile.left() + tile.tile.width() / 4, tile.tile.center().y()};
	}
	static QPoint after(const GridTile &tile)
	{
		return {tile.tile.right() - tile.tile.width() / 4, tile.tile.center().y()};
	}

	// The marker for those places: the bar in the gap on the tile's left or
	// right, as tall as the tile, as far as it is in view.
	QRect gapBefore(const GridTile &tile) const { return gapAt(tile.cell.left(), tile); }
	QRect gapAfter(const GridTile &tile) const { return gapAt(tile.cell.right() + 1, tile); }
	QRect gapAt(int x, const GridTile &tile) const
	{
		return QRect(x - 2, tile.tile.top(), 4, tile.tile.height()) & probe.viewport()->rect();
	}

	// The user's mouse on the grid's viewport.
	void pressOn(const QPoint &at)
	{
		QTest::mousePress(probe.viewport(), Qt::LeftButton, Qt::NoModifier, at);
		held = true;
		pointer = at;
	}
	// The pointer goes to `to` in steps with the button held; each step must
	// reach the view as a move with the left button held.
	void moveTo(const QPoint &to, int steps = moveSteps)
	{
		ASSERT_TRUE(held);
		const int counted = moves.count;
		const QPoint from = pointer;
		for (int step = 1; step <= steps; ++step) {
			pointer = from + (to - from) * step / steps;
			QTest::mouseMove(probe.viewport(), pointer);
		}
		ASSERT_EQ(moves.count - counted, steps) << "the moves reached the view without the held button";
	}
	void release()
	{
		ASSERT_TRUE(held);
		QTest::mouseRelease(probe.viewport(), Qt::LeftButton, Qt::NoModifier, pointer);
		held = false;
		processEvents();
	}
	void dragTo(const GridTile &from, const QPoint &to)
	{
		ASSERT_TRUE(from.valid());
		pressOn(from.centre());
		ASSERT_NO_FATAL_FAILURE(moveTo(to));
		ASSERT_NO_FATAL_FAILURE(release());
	}

	// The bars in the highlight colour that the grid paints now: each run of
	// columns whose highlight pixels stand one above another for at least half a
	// tile's height, as a rectangle of the viewport.
	std::vector<QRect> markers() const
	{
		const QImage shot = probe.viewport()->grab().toImage();
		const QRgb highlight = probe.grid->palette().color(QPalette::Highlight).rgb();
		const int tall = std::max(8, probe.tiles().front().tile.height() / 2);
		std::vector<QRect> bars;
		for (int x = 0; x < shot.width(); ++x) {
			int top = -1, bottom = -1, runStart = -1;
			for (int y = 0; y <= shot.height(); ++y) {
				const bool lit = y < shot.height() && (shot.pixel(x, y) | 0xff000000u) == highlight;
				if (lit && runStart < 0)
					runStart = y;
				if (!lit && runStart >= 0) {
					if (y - runStart >= tall && (bottom - top < y - 1 - runStart)) {
						top = runStart;
						bottom = y - 1;
					}
					runStart = -1;
				}
			}
			if (top < 0)
				continue;
			const QRect column(x, top, 1, bottom - top + 1);
			if (!bars.empty() && bars.back().right() == x - 1)
				bars.back() |= column;
			else
				bars.push_back(column);
		}
		return bars;
	}

	Names hostOrder()
	{
		Names names;
		for (obs_source_t *each : host().scenes())
			names.push_back(nameOf(each));
		return names;
	}
	Names savedOrder() { return savedScenes(host().collectionFile(host().currentCollection())); }

	// The host's scenes list: its current row, and the rows selected.
	std::string listCurrent()
	{
		QListWidget *list = host().sceneList();
		return list && list->currentItem() ? list->currentItem()->text().toStdString() : "(none)";
	}
	Names listSelected()
	{
		Names names;
		for (QListWidgetItem *item : host().sceneList()->selectedItems())
			names.push_back(item->text().toStdString());
		return names;
	}

	int switchCalls()
	{
		return host().frontendCalls("obs_frontend_set_current_scene") +
		       host().frontendCalls("obs_frontend_set_current_preview_scene");
	}

	// What the host and the module had before a drag: each drop changes the
	// order, refreshes the Multiview once and saves once, and nothing else.
	struct Before {
		std::string program, preview;
		int refreshes = 0, saves = 0, switches = 0;
	};
	Before snapshot()
	{
		host().clearEventsSent();
		return {nameOf(host().programScene()), nameOf(host().previewScene()), host().multiviewRefreshes(),
			host().saveRequests(), switchCalls()};
	}
	void expectMarksKept(const Before &was)
	{
		EXPECT_EQ(nameOf(host().programScene()), was.program);
		EXPECT_EQ(nameOf(host().previewScene()), was.preview);
		EXPECT_EQ(switchCalls(), was.switches) << "a drag's release is no click";
		// Not even for a moment, as the host's list would switch if its current row moved.
		const std::vector<obs_frontend_event> events = host().eventsSent();
		for (const obs_frontend_event switched :
		     {OBS_FRONTEND_EVENT_SCENE_CHANGED, OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED})
			EXPECT_EQ(std::count(events.begin(), events.end(), switched), 0) << "event " << switched;
		// The list's current row is the scene a click in the host's list chose:
		// the preview in studio mode, else the program.
		const std::string chosen = host().studioMode() ? was.preview : was.program;
		EXPECT_EQ(listCurrent(), chosen);
		EXPECT_EQ(listSelected(), Names{chosen});
	}
	void expectMoved(const Before &was, const Names &order)
	{
		EXPECT_EQ(hostOrder(), order);
		EXPECT_EQ(frontendScenes(), order);
		expectTilesShow(order);
		EXPECT_EQ(host().multiviewRefreshes(), was.refreshes + 1);
		EXPECT_EQ(host().saveRequests(), was.saves + 1);
		EXPECT_EQ(savedOrder(), order);
		expectMarksKept(was);
	}
	void expectNothingMoved(const Before &was, const Names &order)
	{
		EXPECT_EQ(hostOrder(), order);
		EXPECT_EQ(frontendScenes(), order);
		expectTilesShow(order);
		EXPECT_EQ(host().multiviewRefreshes(), was.refreshes);
		EXPECT_EQ(host().saveRequests(), was.saves);
	}
	// The grid's tiles in that order, each wholly in view showing its scene's picture.
	void expectTilesShow(const Names &order)
	{
		processEvents();
		EXPECT_EQ(probe.names(), order);
		for (const GridTile &tile : probe.tiles()) {
			if (!probe.viewport()->rect().contains(tile.picture))
				continue;
			EXPECT_EQ(support::pictureColour(probe.grid, tile),
				  standin::sourceColor(scene(tile.name.toStdString())))
				<< tile.name.toStdString();
		}
	}

	HeldMoves moves;
	QPoint pointer;
	bool held = false;
};

/* ---- Drops: the host's order follows ------------------------------------------- */

enum class Side { Before, After };

struct DropCase {
	const char *name;
	const char *dragged;
	Side side;
	const char *onto; // the tile the pointer drops beside
	Names order;      // the order after the drop
};

// Seven tiles in three rows: Intro Camera Slides / Guest Break Outro / Credits.
// Intro is the program; in studio mode Outro is the preview.
const DropCase dropCases[] = {
	{"ForwardInARow",
	 "Intro",
	 Side::After,
	 "Camera",
	 {"Camera", "Intro", "Slides", "Guest", "Break", "Outro", "Credits"}},
	{"BackwardInARow",
	 "Slides",
	 Side::Before,
	 "Camera",
	 {"Intro", "Slides", "Camera", "Guest", "Break", "Outro", "Credits"}},
	{"ForwardAcrossRows",
	 "Camera",
	 Side::Before,
	 "Break",
	 {"Intro", "Slides", "Guest", "Camera", "Break", "Outro", "Credits"}},
	{"BackwardAcrossRows",
	 "Outro",
	 Side::Before,
	 "Camera",
	 {"Intro", "Outro", "Camera", "Slides", "Guest", "Break", "Credits"}},
	{"AfterTheLastTileOfARow",
	 "Intro",
	 Side::After,
	 "Slides",
	 {"Camera", "Slides", "Intro", "Guest", "Break", "Outro", "Credits"}},
	{"BeforeTheFirstTileOfARow",
	 "Credits",
	 Side::Before,
	 "Guest",
	 {"Intro", "Camera", "Slides", "Credits", "Guest", "Break", "Outro"}},
	{"ToTheVeryEnd",
	 "Intro",
	 Side::After,
	 "Credits",
	 {"Camera", "Slides", "Guest", "Break", "Outro", "Credits", "Intro"}},
	{"ToTheVeryStart",
	 "Credits",
	 Side::Before,
	 "Intro",
	 {"Credits", "Intro", "Camera", "Slides", "Guest", "Break", "Outro"}},
	{"PreviewToTheVeryStart",
	 "Outro",
	 Side::Before,
	 "Intro",
	 {"Outro", "Intro", "Camera", "Slides", "Guest", "Break", "Credits"}},
};

// Failures name a case by its name.
void PrintTo(const DropCase &drop, std::ostream *out)
{
	*out << drop.name;
}

class GridReorderDrop : public GridReorder, public ::testing::WithParamInterface<std::tuple<DropCase, bool>> {};

TEST_P(GridReorderDrop, HostOrderAndTilesFollowWhileProgramAndPreviewStay)
{
	const auto &[drop, studio] = GetParam();
	ASSERT_NO_FATAL_FAILURE(setMarks(studio));
	const GridTile onto = tileOf(drop.onto);
	ASSERT_TRUE(onto.valid());
	const Before was = snapshot();

	pressOn(tileOf(drop.dragged).centre());
	ASSERT_NO_FATAL_FAILURE(moveTo(drop.side == Side::Before ? before(onto) : after(onto)));
	const QRect gap = drop.side == Side::Before ? gapBefore(onto) : gapAfter(onto);
	EXPECT_EQ(markers(), std::vector<QRect>{gap}) << "the marker in the gap where the scene would go";
	EXPECT_EQ(hostOrder(), startScenes) << "nothing moves before the drop";
	ASSERT_NO_FATAL_FAILURE(release());

	EXPECT_TRUE(markers().empty()) << "no marker after the drop";
	expectMoved(was, drop.order);
}

INSTANTIATE_TEST_SUITE_P(Table, GridReorderDrop, ::testing::Combine(::testing::ValuesIn(dropCases), ::testing::Bool()),
			 [](const ::testing::TestParamInfo<GridReorderDrop::ParamType> &info) {
				 return std::string(std::get<0>(info.param).name) +
					(std::get<1>(info.param) ? "_Studio" : "_Program");
			 });

// Two drops, then the user quits and starts the host again: the order stays.
TEST_F(GridReorder, OrderOfTwoDropsIsSavedAndKeptAfterARestart)
{
	const Before was = snapshot();
	ASSERT_NO_FATAL_FAILURE(dragTo(tileOf("Credits"), before(tileOf("Intro"))));
	ASSERT_NO_FATAL_FAILURE(dragTo(tileOf("Camera"), after(tileOf("Break"))));
	const Names order = {"Credits", "Intro", "Slides", "Guest", "Break", "Camera", "Outro"};
	ASSERT_EQ(hostOrder(), order);
	EXPECT_EQ(host().multiviewRefreshes(), was.refreshes + 2);
	EXPECT_EQ(host().saveRequests(), was.saves + 2);
	EXPECT_EQ(savedOrder(), order);

	ASSERT_NO_FATAL_FAILURE(restartWithSavedState(host().savedModuleData(host().currentCollection(), "vantelo")));
	ASSERT_NO_FATAL_FAILURE(showPanel());
	EXPECT_EQ(hostOrder(), order);
	EXPECT_EQ(frontendScenes(), order);
	expectTilesShow(order);
}

/* ---- No move: back where it started, or short of the drag distance ------------- */

// Camera dragged out to the end of the grid, then back to a place beside
// itself: each of its own two gaps is where it already is.
const DropCase stayCases[] = {
	{"OnItsOwnLeftQuarter", "Camera", Side::Before, "Camera", sevenScenes},
	{"OnItsOwnRightQuarter", "Camera", Side::After, "Camera", sevenScenes},
	{"AfterThePreviousTile", "Camera", Side::After, "Intro", sevenScenes},
	{"BeforeTheNextTile", "Camera", Side::Before, "Slides", sevenScenes},
};

class GridReorderStay : public GridReorder, public ::testing::WithParamInterface<std::tuple<DropCase, bool>> {};

TEST_P(GridReorderStay, DropWhereItStartedMovesNothingAndIsNoClick)
{
	const auto &[stay, studio] = GetParam();
	ASSERT_NO_FATAL_FAILURE(setMarks(studio));
	const GridTile onto = tileOf(stay.onto);
	const Before was = snapshot();

	pressOn(tileOf(stay.dragged).centre());
	ASSERT_NO_FATAL_FAILURE(moveTo(after(tileOf("Credits"))));
	EXPECT_EQ(markers(), std::vector<QRect>{gapAfter(tileOf("Credits"))});
	ASSERT_NO_FATAL_FAILURE(moveTo(stay.side == Side::Before ? before(onto) : after(onto)));
	const QRect gap = stay.side == Side::Before ? gapBefore(onto) : gapAfter(onto);
	EXPECT_EQ(markers(), std::vector<QRect>{gap});
	ASSERT_NO_FATAL_FAILURE(release());

	EXPECT_TRUE(markers().empty());
	expectNothingMoved(was, sevenScenes);
	expectMarksKept(was);

	// A plain click afterwards switches as it always does.
	ASSERT_NO_FATAL_FAILURE(clickTile(tileOf("Slides")));
	EXPECT_EQ(nameOf(studio ? host().previewScene() : host().programScene()), "Slides");
	EXPECT_EQ(nameOf(host().programScene()), studio ? "Intro" : "Slides");
	EXPECT_EQ(hostOrder(), sevenScenes);
}

INSTANTIATE_TEST_SUITE_P(Table, GridReorderStay, ::testing::Combine(::testing::ValuesIn(stayCases), ::testing::Bool()),
			 [](const ::testing::TestParamInfo<GridReorderStay::ParamType> &info) {
				 return std::string(std::get<0>(info.param).name) +
					(std::get<1>(info.param) ? "_Studio" : "_Program");
			 });

class GridReorderMarks : public GridReorder, public ::testing::WithParamInterface<bool> {};

// A press and release with the pointer moved less than the platform's drag
// distance is a click: it switches, and moves nothing.
TEST_P(GridReorderMarks, MoveShortOfTheDragDistanceIsAClick)
{
	const bool studio = GetParam();
	ASSERT_NO_FATAL_FAILURE(setMarks(studio));
	const Before was = snapshot();
	const int distance = QApplication::startDragDistance();
	ASSERT_GE(distance, 2);

	const GridTile camera = tileOf("Camera");
	pressOn(camera.centre());
	ASSERT_NO_FATAL_FAILURE(moveTo(camera.centre() + QPoint(distance - 1, 0), 3));
	EXPECT_TRUE(markers().empty()) << "no drag yet";
	ASSERT_NO_FATAL_FAILURE(release());

	expectNothingMoved(was, sevenScenes);
	EXPECT_EQ(nameOf(studio ? host().previewScene() : host().programScene()), "Camera");
	EXPECT_EQ(nameOf(host().programScene()), studio ? "Intro" : "Camera");
	EXPECT_EQ(listCurrent(), "Camera");
}

// Escape during a drag cancels it: the marker goes at once, later moves bring
// no marker back, and the release moves nothing and switches nothing.
TEST_P(GridReorderMarks, EscapeCancelsTheDrag)
{
	const bool studio = GetParam();
	ASSERT_NO_FATAL_FAILURE(setMarks(studio));
	const Before was = snapshot();

	const GridTile camera = tileOf("Camera");
	pressOn(camera.centre());
	ASSERT_NO_FATAL_FAILURE(moveTo(after(tileOf("Outro"))));
	ASSERT_EQ(markers(), std::vector<QRect>{gapAfter(tileOf("Outro"))});
	ASSERT_EQ(QApplication::focusWidget(), probe.grid.data()) << "the press gave the grid the keyboard";
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
	EXPECT_TRUE(markers().empty()) << "Escape took the marker away";
	ASSERT_NO_FATAL_FAILURE(moveTo(before(tileOf("Intro"))));
	EXPECT_TRUE(markers().empty()) << "the cancelled drag came back";
	// Released on the tile it pressed, where a press and release would be a click.
	ASSERT_NO_FATAL_FAILURE(moveTo(camera.centre()));
	ASSERT_NO_FATAL_FAILURE(release());

	expectNothingMoved(was, sevenScenes);
	expectMarksKept(was);
	EXPECT_FALSE(probe.filterField->isVisible()) << "Escape in the grid opened nothing";

	// The next press and release is a click again.
	ASSERT_NO_FATAL_FAILURE(clickTile(tileOf("Guest")));
	EXPECT_EQ(nameOf(studio ? host().previewScene() : host().programScene()), "Guest");
}

// Another button pressed during a drag cancels it, as Escape does: the panel's
// menu the right button opens is dismissed, and the left release moves nothing
// and switches nothing.
TEST_P(GridReorderMarks, AnotherButtonCancelsTheDrag)
{
	const bool studio = GetParam();
	ASSERT_NO_FATAL_FAILURE(setMarks(studio));
	const Before was = snapshot();

	const GridTile camera = tileOf("Camera");
	pressOn(camera.centre());
	ASSERT_NO_FATAL_FAILURE(moveTo(after(tileOf("Outro"))));
	ASSERT_EQ(markers(), std::vector<QRect>{gapAfter(tileOf("Outro"))});
	{
		PopupWatcher watcher([](QMenu *menu) { PopupWatcher::dismiss(menu); });
		QTest::mousePress(probe.viewport(), Qt::RightButton, Qt::NoModifier, pointer);
		QTest::mouseRelease(probe.viewport(), Qt::RightButton, Qt::NoModifier, pointer);
		processEvents();
	}
	EXPECT_TRUE(markers().empty()) << "the other button ended the drag";
	ASSERT_NO_FATAL_FAILURE(moveTo(camera.centre()));
	ASSERT_NO_FATAL_FAILURE(release());

	expectNothingMoved(was, sevenScenes);
	expectMarksKept(was);
	ASSERT_NO_FATAL_FAILURE(clickTile(tileOf("Guest")));
	EXPECT_EQ(nameOf(studio ? host().previewScene() : host().programScene()), "Guest");
}

INSTANTIATE_TEST_SUITE_P(Modes, GridReorderMarks, ::testing::Bool(),
			 [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Studio" : "Program"; });

// The marker follows the pointer from gap to gap, one at a time.
// Scenes hidden in the panel keep their places in the host's order: a tile
// dropped before a shown tile goes just before that tile's scene, and one
// dropped after the last tile goes to the very end.
TEST_F(GridReorder, DropsAmongHiddenScenesLandNextToTheTilesShown)
{
	for (const char *helper : {"Camera", "Guest"})
		ASSERT_FALSE(chooseFromTileMenu(QLatin1String(helper), {QStringLiteral("vanteloHideScene")}).isEmpty());
	ASSERT_EQ(probe.names(), (Names{"Intro", "Slides", "Break", "Outro", "Credits"}));

	ASSERT_NO_FATAL_FAILURE(dragTo(tileOf("Credits"), before(tileOf("Slides"))));
	EXPECT_EQ(hostOrder(), (Names{"Intro", "Camera", "Credits", "Slides", "Guest", "Break", "Outro"}));
	ASSERT_NO_FATAL_FAILURE(dragTo(tileOf("Intro"), after(tileOf("Outro"))));
	EXPECT_EQ(hostOrder(), (Names{"Camera", "Credits", "Slides", "Guest", "Break", "Outro", "Intro"}));
	EXPECT_EQ(probe.names(), (Names{"Credits", "Slides", "Break", "Outro", "Intro"}));
}

TEST_F(GridReorder, MarkerFollowsThePointerFromGapToGap)
{
	pressOn(tileOf("Guest").centre());
	const std::pair<QPoint, QRect> places[] = {
		{before(tileOf("Camera")), gapBefore(tileOf("Camera"))},
		{after(tileOf("Slides")), gapAfter(tileOf("Slides"))},
		{after(tileOf("Credits")), gapAfter(tileOf("Credits"))},
		{before(tileOf("Break")), gapBefore(tileOf("Break"))},
		{before(tileOf("Intro")), gapBefore(tileOf("Intro"))},
	};
	for (const auto &[at, gap] : places) {
		ASSERT_NO_FATAL_FAILURE(moveTo(at));
		EXPECT_EQ(markers(), std::vector<QRect>{gap}) << at.x() << "," << at.y();
	}
	ASSERT_NO_FATAL_FAILURE(release());
	EXPECT_TRUE(markers().empty());
	EXPECT_EQ(hostOrder(), (Names{"Guest", "Intro", "Camera", "Slides", "Break", "Outro", "Credits"}));
}

// In one column, the Scenes panel's default width, a tile dragged straight up or
// down goes above or below the tile under the pointer, by its upper or lower
// half, and the marker lies across the gap.
TEST_F(GridReorder, InOneColumnATileGoesAboveOrBelowTheTileUnderThePointer)
{
	host().mainWindow()->resizeDocks({host().scenesDock()}, {200}, Qt::Horizontal);
	processEvents();
	ASSERT_EQ(probe.tiles()[1].cell.left(), probe.tiles()[0].cell.left()) << "one column";
	const auto acrossBar = [this] {
		const QImage shot = probe.viewport()->grab().toImage();
		const QRgb highlight = probe.grid->palette().color(QPalette::Highlight).rgb();
		int longest = 0;
		for (int y = 0; y < shot.height(); ++y) {
			int run = 0;
			for (int x = 0; x < shot.width(); ++x) {
				run = (shot.pixel(x, y) | 0xff000000u) == highlight ? run + 1 : 0;
				longest = std::max(longest, run);
			}
		}
		return longest >= probe.tiles().front().tile.width() / 2;
	};

	const GridTile intro = tileOf("Intro");
	pressOn(tileOf("Camera").centre());
	ASSERT_NO_FATAL_FAILURE(moveTo(QPoint(intro.centre().x(), intro.tile.top() + intro.tile.height() / 4)));
	EXPECT_TRUE(acrossBar()) << "a marker across the gap above Intro";
	ASSERT_NO_FATAL_FAILURE(release());
	EXPECT_EQ(hostOrder(), (Names{"Camera", "Intro", "Slides", "Guest", "Break", "Outro", "Credits"}));

	const GridTile slides = tileOf("Slides");
	pressOn(tileOf("Camera").centre());
	ASSERT_NO_FATAL_FAILURE(moveTo(QPoint(slides.centre().x(), slides.tile.bottom() - slides.tile.height() / 4)));
	ASSERT_NO_FATAL_FAILURE(release());
	EXPECT_EQ(hostOrder(), (Names{"Intro", "Slides", "Camera", "Guest", "Break", "Outro", "Credits"}));
}

/* ---- The filter: no drag while it is open --------------------------------------- */

TEST_F(GridReorder, NoDragWhileTheFilterIsOpen)
{
	ASSERT_NO_FATAL_FAILURE(setMarks(false));
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(type("e"));
	ASSERT_TRUE(probe.filterField->isVisible());
	const Names shown = {"Camera", "Slides", "Guest", "Break", "Credits"};
	ASSERT_EQ(probe.names(), shown);
	const Before was = snapshot();

	pressOn(tileOf("Camera").centre());
	ASSERT_NO_FATAL_FAILURE(moveTo(after(tileOf("Credits"))));
	EXPECT_TRUE(markers().empty()) << "no drop marker while the filter is open";
	ASSERT_NO_FATAL_FAILURE(release());

	EXPECT_EQ(hostOrder(), sevenScenes);
	EXPECT_EQ(host().multiviewRefreshes(), was.refreshes);
	EXPECT_EQ(host().saveRequests(), was.saves);
	EXPECT_EQ(probe.names(), shown);
	EXPECT_EQ(nameOf(host().programScene()), "Intro") << "a press and a release on another tile is no click";
	EXPECT_TRUE(probe.filterField->isVisible());
	EXPECT_EQ(probe.filterField->text(), "e");

	// A click there still switches.
	ASSERT_NO_FATAL_FAILURE(clickTile(tileOf("Guest")));
	EXPECT_EQ(nameOf(host().programScene()), "Guest");
	EXPECT_EQ(hostOrder(), sevenScenes);
}

// Typing during a drag opens the filter, and the drag ends there for good:
// closing the filter again with the button still held brings no drag back,
// and the release moves nothing and is no click.
TEST_F(GridReorder, FilterOpenedDuringADragEndsIt)
{
	ASSERT_NO_FATAL_FAILURE(setMarks(false));
	const Before was = snapshot();
	const GridTile camera = tileOf("Camera");
	pressOn(camera.centre());
	ASSERT_NO_FATAL_FAILURE(moveTo(after(tileOf("Outro"))));
	ASSERT_EQ(markers().size(), 1u);
	ASSERT_NO_FATAL_FAILURE(type("r"));
	ASSERT_TRUE(probe.filterField->isVisible());
	EXPECT_TRUE(markers().empty()) << "no drop marker once the filter is open";
	ASSERT_NO_FATAL_FAILURE(moveTo(after(tileOf("Credits"))));
	EXPECT_TRUE(markers().empty()) << "no drop marker while the filter is open";

	// Backspace empties the field, the next one closes it.
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Backspace));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Backspace));
	ASSERT_FALSE(probe.filterField->isVisible());
	ASSERT_EQ(probe.names(), sevenScenes);
	ASSERT_NO_FATAL_FAILURE(moveTo(before(tileOf("Intro"))));
	EXPECT_TRUE(markers().empty()) << "the drag came back with the filter closed";
	ASSERT_NO_FATAL_FAILURE(moveTo(camera.centre()));
	ASSERT_NO_FATAL_FAILURE(release());

	expectNothingMoved(was, sevenScenes);
	EXPECT_EQ(nameOf(host().programScene()), "Intro");
	EXPECT_EQ(switchCalls(), was.switches);
}

/* ---- The host's scenes change during a drag ------------------------------------- */

struct ChangeCase {
	const char *name;
	const char *dragged;
	std::function<void(standin::Host &)> change; // made while the button is held
	Side side;
	const char *onto; // where the pointer then drops it, among the tiles as they are now
	Names order;      // the host's order after the drop
	bool moved;       // whether the drop moved the scene
};

const ChangeCase changeCases[] = {
	{"DraggedSceneRemoved",
	 "Camera",
	 [](standin::Host &h) { h.removeScene(h.scene("Camera")); },
	 Side::After,
	 "Credits",
	 {"Intro", "Slides", "Guest", "Break", "Outro", "Credits"},
	 false},
	{"EarlierSceneRemoved",
	 "Guest",
	 [](standin::Host &h) { h.removeScene(h.scene("Camera")); },
	 Side::Before,
	 "Outro",
	 {"Intro", "Slides", "Break", "Guest", "Outro", "Credits"},
	 true},
	{"LaterSceneRemoved",
	 "Camera",
	 [](standin::Host &h) { h.removeScene(h.scene("Credits")); },
	 Side::After,
	 "Outro",
	 {"Intro", "Slides", "Guest", "Break", "Outro", "Camera"},
	 true},
	{"DraggedSceneRenamed",
	 "Camera",
	 [](standin::Host &h) { h.renameScene(h.scene("Camera"), "Camera Two"); },
	 Side::After,
	 "Outro",
	 {"Intro", "Slides", "Guest", "Break", "Outro", "Camera Two", "Credits"},
	 true},
	{"SceneAddedAtTheStart",
	 "Slides",
	 [](standin::Host &h) {
		 h.addScene("Opening", 0xff405060u);
		 h.moveScene(7, 0);
	 },
	 Side::After,
	 "Break",
	 {"Opening", "Intro", "Camera", "Guest", "Break", "Slides", "Outro", "Credits"},
	 true},
	{"DraggedSceneMovedByTheHost",
	 "Break",
	 [](standin::Host &h) { h.moveScene(4, 0); },
	 Side::Before,
	 "Slides",
	 {"Intro", "Camera", "Break", "Slides", "Guest", "Outro", "Credits"},
	 true},
};

void PrintTo(const ChangeCase &change, std::ostream *out)
{
	*out << change.name;
}

class GridReorderChange : public GridReorder, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(GridReorderChange, DropMovesTheDraggedSceneWhereItWasDroppedOrNothing)
{
	const ChangeCase &change = GetParam();
	ASSERT_NO_FATAL_FAILURE(setMarks(false));
	pressOn(tileOf(change.dragged).centre());
	ASSERT_NO_FATAL_FAILURE(moveTo(after(tileOf("Outro"))));
	change.change(host());
	processEvents();
	const Before was = snapshot();

	const GridTile onto = tileOf(change.onto);
	ASSERT_TRUE(onto.valid());
	ASSERT_NO_FATAL_FAILURE(moveTo(change.side == Side::Before ? before(onto) : after(onto)));
	ASSERT_NO_FATAL_FAILURE(release());

	EXPECT_EQ(hostOrder(), change.order);
	EXPECT_EQ(frontendScenes(), change.order);
	expectTilesShow(change.order);
	EXPECT_EQ(host().multiviewRefreshes(), was.refreshes + (change.moved ? 1 : 0));
	EXPECT_EQ(host().saveRequests(), was.saves + (change.moved ? 1 : 0));
	expectMarksKept(was);
	EXPECT_TRUE(markers().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, GridReorderChange, ::testing::ValuesIn(changeCases),
			 [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

/* ---- Autoscroll: forty scenes, more than the view holds ------------------------- */

Names fortyScenes()
{
	Names names;
	char name[16];
	for (int i = 1; i <= 40; ++i) {
		std::snprintf(name, sizeof name, "Scene %02d", i);
		names.emplace_back(name);
	}
	return names;
}

class GridReorderScroll : public GridReorder {
protected:
	GridReorderScroll() { startScenes = fortyScenes(); }

	QScrollBar *bar() const { return probe.grid->verticalScrollBar(); }
	// Waits, the pointer still, until the bar's value passes `value` (up or down).
	bool scrollsPast(int value, bool down)
	{
		return QTest::qWaitFor([&] { return down ? bar()->value() > value : bar()->value() < value; }, 5000);
	}
	// The tiles wholly in view, in order.
	std::vector<GridTile> wholeTiles() const
	{
		std::vector<GridTile> whole;
		for (const GridTile &tile : probe.tiles())
			if (probe.viewport()->rect().contains(tile.tile))
				whole.push_back(tile);
		return whole;
	}
};

TEST_F(GridReorderScroll, HoldingNearAnEdgeScrollsAndTheDropLandsFarAway)
{
	ASSERT_EQ(bar()->value(), 0);
	ASSERT_GT(bar()->maximum(), probe.viewport()->height()) << "the grid scrolls more than a view's height";
	const int height = probe.viewport()->height();
	Names order = startScenes;
	Before was = snapshot();

	// Down: the first scene, held just above the bottom edge.
	pressOn(tileOf("Scene 01").centre());
	ASSERT_NO_FATAL_FAILURE(moveTo({probe.viewport()->width() / 2, height - 4}));
	for (int value = bar()->value(), turn = 0; turn < 3; ++turn, value = bar()->value())
		ASSERT_TRUE(scrollsPast(value, true)) << "the grid scrolls down over time, at " << value;
	// Past the edge it scrolls on, faster, to the end.
	ASSERT_NO_FATAL_FAILURE(moveTo({probe.viewport()->width() / 2, height + 40}, 2));
	ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->value() == bar()->maximum(); }, 20000));
	// Into the middle of the view, where the scrolling stops, before a tile far down.
	std::vector<GridTile> inView = wholeTiles();
	ASSERT_GE(inView.size(), 3u);
	const GridTile farDown = inView[inView.size() / 2];
	ASSERT_GT(farDown.row, 20);
	ASSERT_NO_FATAL_FAILURE(moveTo(before(farDown)));
	EXPECT_EQ(markers(), std::vector<QRect>{gapBefore(farDown)});
	ASSERT_NO_FATAL_FAILURE(release());

	order.erase(order.begin());
	order.insert(order.begin() + (farDown.row - 1), "Scene 01");
	expectMoved(was, order);
	ASSERT_EQ(bar()->value(), bar()->maximum()) << "a drop does not scroll";

	// Up: the last tile in view, held just below the top edge.
	was = snapshot();
	inView = wholeTiles();
	const GridTile last = inView.back();
	pressOn(last.centre());
	ASSERT_NO_FATAL_FAILURE(moveTo({probe.viewport()->width() / 2, 4}));
	for (int value = bar()->value(), turn = 0; turn < 3; ++turn, value = bar()->value())
		ASSERT_TRUE(scrollsPast(value, false)) << "the grid scrolls up over time, at " << value;
	ASSERT_NO_FATAL_FAILURE(moveTo({probe.viewport()->width() / 2, -40}, 2));
	ASSERT_TRUE(QTest::qWaitFor([&] { return bar()->value() == 0; }, 20000));
	const GridTile second = probe.tile(QString::fromStdString(order[1]));
	ASSERT_NO_FATAL_FAILURE(moveTo(before(second)));
	EXPECT_EQ(markers(), std::vector<QRect>{gapBefore(second)});
	ASSERT_NO_FATAL_FAILURE(release());

	const std::string moved = last.name.toStdString();
	order.erase(std::find(order.begin(), order.end(), moved));
	order.insert(order.begin() + 1, moved);
	expectMoved(was, order);
}

} // namespace
