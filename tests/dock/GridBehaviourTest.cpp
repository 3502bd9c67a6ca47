// The all-scenes grid through the real module: its rows across refreshes, the
// marks and names it paints, clicks on its tiles, and pictures drawn only for
// the tiles in view.
#include "DockHostTest.hpp"
#include "PopupWatcher.hpp"

#include <TileGeometry.hpp>
#include <standin/ObsStandin.hpp>

#include <obs-nix-platform.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSize>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>

// Failures name a text as text.
static void PrintTo(const QString &text, std::ostream *out)
{
	*out << '"' << text.toStdString() << '"';
}

namespace {

constexpr QRgb red = 0xffe55353, green = 0xff40bd78, grey = 0xff737780;

int countEvents(const std::vector<obs_frontend_event> &events, obs_frontend_event which)
{
	return static_cast<int>(std::count(events.begin(), events.end(), which));
}

// A colour of its own for each of `count` scenes (up to 40), none of them a mark's colour.
std::vector<uint32_t> ownColours(size_t count)
{
	std::vector<uint32_t> colours;
	for (uint32_t i = 0; i < count; ++i)
		colours.push_back(0xff000000u | (40u + 5u * i) << 16 | (200u - 3u * i) << 8 | (60u + 97u * i) % 190u);
	return colours;
}

/* ---- What a tile paints below its picture ------------------------------------ */

// A pixel is ink where it differs clearly from the tile's background.
bool isInk(QRgb pixel, QRgb background)
{
	const int difference =
		std::max({std::abs(qRed(pixel) - qRed(background)), std::abs(qGreen(pixel) - qGreen(background)),
			  std::abs(qBlue(pixel) - qBlue(background))});
	return difference > 48;
}

// The text a tile paints below its picture, inside its frame, as Qt paints
// it: the bands of rows with ink, top to bottom (the state line, then the
// name), each the bounding rectangle of its ink in the viewport.
struct TileText {
	QImage shot; // the tile's area below its picture, within the picture's width
	QRect area;  // where that is in the viewport
	std::vector<QRect> bands;

	QRect state() const { return bands.size() == 2 ? bands[0] : QRect(); }
	QRect name() const { return bands.size() == 2 ? bands[1] : QRect(); }
};

TileText tileText(QListView *grid, const GridTile &tile)
{
	TileText text;
	// Above the frame's bottom edge; the background is sampled in the margin left of the picture.
	text.area = QRect(QPoint(tile.picture.left(), tile.picture.bottom() + 1),
			  QPoint(tile.picture.right(), tile.tile.bottom() - TileGeometry::border - 1));
	text.shot = grid->viewport()->grab(text.area).toImage();
	const QImage margin =
		grid->viewport()->grab(QRect(tile.picture.left() - 3, tile.picture.bottom() + 2, 1, 1)).toImage();
	if (text.shot.isNull() || margin.isNull() || text.shot.size() != text.area.size())
		return text;
	const QRgb background = margin.pixel(0, 0);
	QRect band;
	for (int y = 0; y < text.shot.height(); ++y) {
		int left = -1, right = -1;
		for (int x = 0; x < text.shot.width(); ++x) {
			if (isInk(text.shot.pixel(x, y), background)) {
				left = left < 0 ? x : left;
				right = x;
			}
		}
		if (left >= 0) {
			const QRect row(text.area.left() + left, text.area.top() + y, right - left + 1, 1);
			band = band.isNull() ? row : band.united(row);
		} else if (!band.isNull()) {
			text.bands.push_back(band);
			band = QRect();
		}
	}
	if (!band.isNull())
		text.bands.push_back(band);
	return text;
}

// The screen shows the part of this rectangle in view as the view paints it
// now: the view repainted it after its last change.
bool upToDateOnScreen(QListView *grid, const QRect &rect)
{
	const QRect part = rect.intersected(grid->viewport()->rect());
	const QImage screen = support::onScreen(grid, part);
	const QImage now = grid->viewport()->grab(part).toImage();
	return !screen.isNull() &&
	       screen.convertToFormat(QImage::Format_RGB32) == now.convertToFormat(QImage::Format_RGB32);
}

// The state line of a tile: "PROGRAM", "PREVIEW", both, or the neutral "Scene", and its colour.
struct Mark {
	QString text;
	QRgb colour;
};

Mark markOf(bool program, bool preview)
{
	if (program)
		return {QString::fromUtf8(preview ? "PROGRAM / PREVIEW" : "PROGRAM"), red};
	return preview ? Mark{QStringLiteral("PREVIEW"), green} : Mark{QStringLiteral("Scene"), grey};
}

// The tile's frame and state line carry the mark of a scene on program or
// preview, and a screen reader hears it with the name. Pixels are read only of
// a tile wholly in view.
void expectMarks(QListView *grid, const GridTile &tile, bool program, bool preview)
{
	const QString spoken = program && preview ? tile.name + QStringLiteral(", program and preview")
			       : program          ? tile.name + QStringLiteral(", program")
			       : preview          ? tile.name + QStringLiteral(", preview")
						  : tile.name;
	EXPECT_EQ(support::spokenName(grid, tile), spoken);
	if (!grid->viewport()->rect().contains(tile.tile))
		return;
	EXPECT_TRUE(upToDateOnScreen(grid, tile.tile)) << "the screen shows the tile as it was";
	const Mark mark = markOf(program, preview);
	EXPECT_EQ(support::frameColour(grid, tile), mark.colour);
	EXPECT_TRUE(support::paintsStateLine(grid, tile, mark.text, mark.colour)) << mark.text.toStdString();
}

/* ---- The fixture ----------------------------------------------------------------- */

class Grid : public DockHostTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(DockHostTest::SetUp());
		ASSERT_NO_FATAL_FAILURE(showLivePreview());
		ASSERT_EQ(probe.tiles().size(), startScenes.size());
	}

	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = DockHostTest::hostOptions();
		options.defaultSceneColors = ownColours(startScenes.size());
		return options;
	}

	GridTile tileOf(const char *name) const { return probe.tile(QString::fromUtf8(name)); }
	QScrollBar *scrollBar() const { return probe.grid->verticalScrollBar(); }

	// The user's wheel over the grid, turned until the scroll bar reaches
	// `value` or, where the wheel's steps do not meet it, the last position
	// before it: less than the pixels of one eighth of a degree short.
	void wheelTo(int value)
	{
		value = std::clamp(value, 0, scrollBar()->maximum());
		for (int turn = 0; turn < 200 && scrollBar()->value() != value; ++turn) {
			const int from = scrollBar()->value();
			const double pixelsPerEighth =
				QApplication::wheelScrollLines() * scrollBar()->singleStep() / 120.0;
			// Past an end, the bar stops at the end.
			const bool toAnEnd = value == 0 || value == scrollBar()->maximum();
			const int eighths = toAnEnd ? 1200 : static_cast<int>(std::abs(value - from) / pixelsPerEighth);
			if (eighths == 0)
				break;
			wheelOver(probe.viewport(), value > from ? -eighths : eighths);
			if (scrollBar()->value() == from)
				break;
		}
	}

	// The tiles in view, and no other, drew their pictures in the last frame,
	// each once, hold their scenes showing once, and show their scene's
	// colour, on screen too. Returns how many there are.
	int expectPicturesMatchView()
	{
		std::map<std::string, long> drawn;
		const long total = support::countPicturesDrawn(drawn);
		expectPicturesFitTheirTiles();
		int inView = 0;
		for (const GridTile &tile : probe.tiles()) {
			const std::string name = tile.name.toStdString();
			const bool visible = probe.intersectsView(tile);
			inView += visible ? 1 : 0;
			EXPECT_EQ(drawn[name], visible ? 1 : 0) << name;
			EXPECT_EQ(standin::showingCount(scene(name)), visible ? 1 : 0) << name;
			if (visible) {
				EXPECT_TRUE(upToDateOnScreen(probe.grid, tile.tile))
					<< name << ": the screen shows it as it was";
			}
			if (probe.viewport()->rect().contains(tile.picture)) {
				EXPECT_EQ(support::pictureColour(probe.grid, tile), standin::sourceColor(scene(name)))
					<< name;
			}
		}
		EXPECT_EQ(total, inView);
		return inView;
	}

	// The module's calls that switch the program or the preview scene so far.
	int switchCalls()
	{
		return host().frontendCalls("obs_frontend_set_current_scene") +
		       host().frontendCalls("obs_frontend_set_current_preview_scene");
	}

	// Each picture of the last frame is drawn at its tile's size: the scene's
	// canvas fitted into the tile's picture, filling it one way.
	void expectPicturesFitTheirTiles()
	{
		const qreal ratio = probe.grid->devicePixelRatioF();
		for (const standin::DrawRecord &picture : standin::offscreenPictures(true)) {
			const GridTile tile = probe.tile(QString::fromStdString(picture.sourceName));
			ASSERT_TRUE(tile.valid()) << picture.sourceName;
			const QSize room = (QSizeF(tile.picture.size()) * ratio).toSize();
			EXPECT_LE(picture.viewportWidth, room.width()) << picture.sourceName;
			EXPECT_LE(picture.viewportHeight, room.height()) << picture.sourceName;
			EXPECT_TRUE(room.width() - picture.viewportWidth <= 2 ||
				    room.height() - picture.viewportHeight <= 2)
				<< picture.sourceName << ": drawn at " << picture.viewportWidth << "x"
				<< picture.viewportHeight << " for " << room.width() << "x" << room.height();
		}
	}

	long showingOfAll()
	{
		long showing = 0;
		for (obs_source_t *each : host().scenes())
			showing += standin::showingCount(each);
		return showing;
	}
};

/* ---- Rows live across refreshes -------------------------------------------------- */

// Names and marks change in place: the view keeps its rows (no reset), the
// pictures go on without a stop, and no cell moves.
TEST_F(Grid, RefreshWithTheSameScenesKeepsRowsPicturesAndCells)
{
	ASSERT_EQ(expectPicturesMatchView(), 3);
	const std::vector<GridTile> before = probe.tiles();
	QAbstractItemModel *model = probe.grid->model();
	const QPersistentModelIndex second(model->index(1, 0));
	const QPersistentModelIndex current(probe.grid->currentIndex());
	ASSERT_TRUE(current.isValid());
	QSignalSpy resets(model, &QAbstractItemModel::modelReset);
	QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
	standin::clearShowingLog();

	host().setProgramScene(scene("Scene 3"));
	host().renameScene(scene("Scene 1"), "Opening");
	host().setStudioMode(true);
	processEvents();

	EXPECT_EQ(resets.count(), 0);
	EXPECT_EQ(removals.count(), 0);
	EXPECT_TRUE(second.isValid());
	EXPECT_EQ(second.row(), 1);
	EXPECT_TRUE(current.isValid());
	EXPECT_TRUE(standin::showingLog().empty()) << "a picture was stopped and started again";

	const std::vector<GridTile> after = probe.tiles();
	ASSERT_EQ(after.size(), before.size());
	for (size_t i = 0; i < after.size(); ++i)
		EXPECT_EQ(after[i].cell, before[i].cell) << i;
	EXPECT_EQ(expectPicturesMatchView(), 3);

	// Names, marks and the hint are nevertheless those of now.
	EXPECT_EQ(probe.names(), (std::vector<std::string>{"Opening", "Scene 2", "Scene 3"}));
	EXPECT_EQ(model->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Opening"));
	expectMarks(probe.grid, after[0], false, false);
	expectMarks(probe.grid, after[2], true, true);
	EXPECT_EQ(probe.grid->toolTip(), QStringLiteral("3 scenes. Click a scene to put it on preview."));
}

TEST_F(Grid, MovingASceneMovesItsTileAndPicture)
{
	ASSERT_EQ(expectPicturesMatchView(), 3);
	standin::clearShowingLog();

	host().moveScene(0, 2);
	processEvents();

	EXPECT_EQ(probe.names(), (std::vector<std::string>{"Scene 2", "Scene 3", "Scene 1"}));
	// Each picture is drawn at its scene's new place, and none was stopped to get there.
	EXPECT_EQ(expectPicturesMatchView(), 3);
	EXPECT_TRUE(standin::showingLog().empty()) << "a picture was stopped and started again";
	expectMarks(probe.grid, tileOf("Scene 1"), true, false);
	expectMarks(probe.grid, tileOf("Scene 2"), false, false);
}

TEST_F(Grid, RemovingASceneTakesExactlyItsTileAndLetsItsSceneGo)
{
	ASSERT_EQ(expectPicturesMatchView(), 3);
	const long refsBefore = standin::outstanding().sourceRefs;
	const long refsOnScene = standin::clientRefCount(scene("Scene 2"));
	ASSERT_GT(refsOnScene, 0);

	host().removeScene(scene("Scene 2"));
	processEvents();

	EXPECT_EQ(probe.names(), (std::vector<std::string>{"Scene 1", "Scene 3"}));
	EXPECT_EQ(standin::outstanding().sourceRefs, refsBefore - refsOnScene) << "the removed scene is still held";
	EXPECT_EQ(expectPicturesMatchView(), 2);
	EXPECT_EQ(probe.grid->toolTip(), QStringLiteral("2 scenes. Click a scene to put it on program."));
}

TEST_F(Grid, AddingASceneAddsExactlyOneTileInItsPlace)
{
	host().addScene("Scene 4", 0xff3060c0u);
	processEvents();

	EXPECT_EQ(probe.names(), (std::vector<std::string>{"Scene 1", "Scene 2", "Scene 3", "Scene 4"}));
	const GridTile added = tileOf("Scene 4");
	ASSERT_TRUE(probe.viewport()->rect().contains(added.tile)) << "the panel has room for four tiles";
	EXPECT_EQ(support::pictureColour(probe.grid, added), 0xff3060c0u);
	EXPECT_EQ(expectPicturesMatchView(), 4);
	expectMarks(probe.grid, added, false, false);
}

/* ---- Marks ------------------------------------------------------------------ */

struct MarkCase {
	const char *name;
	bool studio;
	const char *program;
	const char *preview; // with studio mode on
	bool programs[3], previews[3];
};

void PrintTo(const MarkCase &c, std::ostream *out)
{
	*out << c.name;
}

const MarkCase markCases[] = {
	{"StudioOff", false, "Scene 1", nullptr, {true, false, false}, {false, false, false}},
	{"StudioOffProgramLast", false, "Scene 3", nullptr, {false, false, true}, {false, false, false}},
	{"StudioOn", true, "Scene 1", "Scene 2", {true, false, false}, {false, true, false}},
	{"StudioOnSameScene", true, "Scene 3", "Scene 3", {false, false, true}, {false, false, true}},
};

class GridMarks : public Grid, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(GridMarks, FrameStateLineAndSpokenNameFollowProgramAndPreview)
{
	const MarkCase &c = GetParam();
	host().setStudioMode(c.studio);
	host().setProgramScene(scene(c.program));
	if (c.preview)
		host().setPreviewScene(scene(c.preview));
	processEvents();

	const std::vector<GridTile> tiles = probe.tiles();
	ASSERT_EQ(tiles.size(), 3u);
	for (size_t i = 0; i < tiles.size(); ++i) {
		SCOPED_TRACE(tiles[i].name.toStdString());
		ASSERT_TRUE(probe.viewport()->rect().contains(tiles[i].tile));
		expectMarks(probe.grid, tiles[i], c.programs[i], c.previews[i]);
	}
}

INSTANTIATE_TEST_SUITE_P(Table, GridMarks, ::testing::ValuesIn(markCases),
			 [](const ::testing::TestParamInfo<MarkCase> &info) { return std::string(info.param.name); });

/* ---- Names under the host's theme -------------------------------------------- */

// The host's themes restyle its controls; the grid paints each name itself,
// elided in the middle to its name row, whole in height inside its tile.
class GridThemed : public Grid {
protected:
	GridThemed() { startScenes = {longName, "Interview", "Break"}; }
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = Grid::hostOptions();
		if (themed())
			options.styleSheet = "QPushButton { padding: 4px 8px; border: 1px solid #3c404b; }";
		return options;
	}
	// Whether the host runs with a theme of its own, an application style sheet.
	virtual bool themed() const { return true; }
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(Grid::SetUp());
		// The long name's tile carries no mark, as the tile it is compared with.
		host().setProgramScene(scene("Break"));
		processEvents();
	}

	// Every name's ink lies whole inside its tile, below its state line, as
	// tall as its text (elided to the row) in the grid's font: nothing of it
	// is cut off. Of the tiles wholly in view, which include the first two.
	void expectNamesFit()
	{
		const QFontMetrics metrics = probe.grid->fontMetrics();
		int checked = 0;
		for (const GridTile &tile : probe.tiles()) {
			SCOPED_TRACE(tile.name.toStdString());
			if (!probe.viewport()->rect().contains(tile.tile)) {
				EXPECT_GE(tile.row, 2) << "the first two tiles are in view";
				continue;
			}
			++checked;
			const TileText painted = tileText(probe.grid, tile);
			ASSERT_EQ(painted.bands.size(), 2u) << "a state line and a name";
			// Clear of the row's ends and of the frame's margin below: nothing cut off there.
			EXPECT_GT(painted.name().left(), painted.area.left());
			EXPECT_LT(painted.name().right(), painted.area.right());
			EXPECT_LT(painted.name().bottom(), painted.area.bottom());
			const Mark mark = markOf(scene(tile.name.toStdString()) == host().programScene(), false);
			EXPECT_TRUE(support::paintsStateLine(probe.grid, tile, mark.text, mark.colour))
				<< "the state line is cut";
			const QString shown = metrics.elidedText(tile.name, Qt::ElideMiddle, tile.picture.width());
			EXPECT_NEAR(painted.name().height(), metrics.tightBoundingRect(shown).height(), 2)
				<< shown.toStdString();
			EXPECT_TRUE(support::spokenName(probe.grid, tile).startsWith(tile.name))
				<< "a screen reader hears it whole";
		}
		EXPECT_GE(checked, 2);
	}

	// The long name is painted just as a scene named with its middle elided to
	// the name row would be. That scene joins the grid next to it.
	void expectLongNameElided()
	{
		const GridTile tile = tileOf(longName);
		ASSERT_TRUE(tile.valid());
		const QString elided =
			probe.grid->fontMetrics().elidedText(tile.name, Qt::ElideMiddle, tile.picture.width());
		ASSERT_NE(elided, tile.name) << "the name fits its row whole";
		host().addScene(elided.toStdString(), 0xff3060c0u);
		host().moveScene(static_cast<int>(host().scenes().size()) - 1, 1);
		processEvents();

		const GridTile same = probe.tile(elided);
		ASSERT_TRUE(probe.viewport()->rect().contains(same.tile));
		const TileText painted = tileText(probe.grid, tileOf(longName));
		const TileText reference = tileText(probe.grid, same);
		ASSERT_FALSE(painted.shot.isNull());
		EXPECT_TRUE(painted.shot == reference.shot) << "the long name is not shown elided in the middle";
		EXPECT_EQ(probe.grid->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
			  QString::fromUtf8(longName));
	}

	static constexpr const char *longName = "Opening titles with the sponsor loop and countdown";
};

TEST_F(GridThemed, EveryNameFitsInsideItsTile)
{
	ASSERT_NO_FATAL_FAILURE(expectNamesFit());
	ASSERT_NO_FATAL_FAILURE(expectLongNameElided());
	expectNamesFit();
}

// The host changes its theme, or the user the panel's font, while the grid is
// open: the viewport keeps its width, yet the tiles grow with the font and
// every name still fits.
struct LiveStyleCase {
	const char *name;
	// Under a theme, Qt hands a widget's font to none of its children that
	// the application's style sheet styles: there, fonts change through the theme.
	bool themed;
	std::function<void(QWidget *panel)> change;
	bool grows; // the font grew
};

void PrintTo(const LiveStyleCase &c, std::ostream *out)
{
	*out << c.name;
}

const LiveStyleCase liveStyleCases[] = {
	{"ThemeWithLargerFont", true,
	 [](QWidget *) {
		 qApp->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; border: 1px solid #3c404b; } "
						    "QListView { font-size: 30px; }"));
	 },
	 true},
	{"PanelFont", false,
	 [](QWidget *panel) {
		 QFont font = panel->font();
		 font.setPixelSize(30);
		 panel->setFont(font);
	 },
	 true},
	{"ThemeWithMorePadding", true,
	 [](QWidget *) {
		 qApp->setStyleSheet(QStringLiteral("QPushButton { padding: 14px 8px; border: 2px solid #3c404b; }"));
	 },
	 false},
};

class GridLiveStyle : public GridThemed, public ::testing::WithParamInterface<LiveStyleCase> {
protected:
	bool themed() const override { return GetParam().themed; }
};

TEST_P(GridLiveStyle, EveryNameStillFitsAfterwards)
{
	const int viewportWidth = probe.viewport()->width();
	const std::vector<GridTile> before = probe.tiles();

	GetParam().change(probe.dock);
	processEvents();

	ASSERT_EQ(probe.viewport()->width(), viewportWidth) << "the grid keeps its width";
	const std::vector<GridTile> after = probe.tiles();
	ASSERT_EQ(after.size(), before.size());
	for (size_t i = 0; i < after.size(); ++i) {
		EXPECT_EQ(after[i].cell.width(), before[i].cell.width()) << i;
		if (GetParam().grows)
			EXPECT_GT(after[i].cell.height(), before[i].cell.height())
				<< i << ": the tile grows with the font";
		else
			EXPECT_EQ(after[i].cell.height(), before[i].cell.height()) << i;
	}
	ASSERT_NO_FATAL_FAILURE(expectNamesFit());
	expectPicturesMatchView();
	ASSERT_NO_FATAL_FAILURE(expectLongNameElided());
	expectNamesFit();
}

INSTANTIATE_TEST_SUITE_P(Table, GridLiveStyle, ::testing::ValuesIn(liveStyleCases),
			 [](const ::testing::TestParamInfo<LiveStyleCase> &info) {
				 return std::string(info.param.name);
			 });

/* ---- Clicks ------------------------------------------------------------------ */

TEST_F(Grid, ClickOnAPictureOrANameSwitchesTheProgramSceneOnce)
{
	ASSERT_EQ(host().programScene(), scene("Scene 1"));

	host().clearEventsSent();
	QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, tileOf("Scene 2").centre());
	EXPECT_EQ(host().programScene(), scene("Scene 2"));
	EXPECT_EQ(countEvents(host().eventsSent(), OBS_FRONTEND_EVENT_SCENE_CHANGED), 1);

	host().clearEventsSent();
	const QPoint name = support::namePoint(tileOf("Scene 3"));
	QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, name);
	EXPECT_EQ(host().programScene(), scene("Scene 3"));
	EXPECT_EQ(countEvents(host().eventsSent(), OBS_FRONTEND_EVENT_SCENE_CHANGED), 1);

	// The marks follow through the host's event, not the click itself.
	processEvents();
	expectMarks(probe.grid, tileOf("Scene 3"), true, false);
	expectMarks(probe.grid, tileOf("Scene 2"), false, false);
}

TEST_F(Grid, ClickInStudioModeSwitchesOnlyThePreviewScene)
{
	host().setStudioMode(true);
	processEvents();

	const QPoint targets[] = {tileOf("Scene 2").centre(), support::namePoint(tileOf("Scene 3"))};
	for (const QPoint &target : targets) {
		host().clearEventsSent();
		QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, target);
		const std::vector<obs_frontend_event> events = host().eventsSent();
		EXPECT_EQ(countEvents(events, OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED), 1);
		EXPECT_EQ(countEvents(events, OBS_FRONTEND_EVENT_SCENE_CHANGED), 0);
		EXPECT_EQ(host().programScene(), scene("Scene 1"));
	}
	EXPECT_EQ(host().previewScene(), scene("Scene 3"));
	processEvents();
	expectMarks(probe.grid, tileOf("Scene 3"), false, true);
}

TEST_F(Grid, ClicksThatAreNotAChoiceChangeNothing)
{
	const GridTile tile = tileOf("Scene 2");
	QWidget *viewport = probe.viewport();
	host().clearEventsSent();
	const int switches = switchCalls();

	// Other buttons, on the picture and on the name.
	QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, tile.centre());
	QTest::mouseClick(viewport, Qt::MiddleButton, Qt::NoModifier, tile.centre());
	QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, support::namePoint(tile));
	// Pressed at the tile's edge, released just off it, in the gap beside it.
	const QPoint edge(tile.tile.right(), tile.centre().y());
	const QPoint gap(tile.cell.right(), tile.centre().y());
	ASSERT_FALSE(tile.tile.contains(gap));
	QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, edge);
	QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, gap);
	// A click on the gap between tiles is on none of them.
	QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, gap);
	processEvents();

	EXPECT_EQ(host().programScene(), scene("Scene 1"));
	EXPECT_TRUE(host().eventsSent().empty());
	EXPECT_EQ(switchCalls(), switches);
	EXPECT_EQ(probe.names(), (std::vector<std::string>{"Scene 1", "Scene 2", "Scene 3"}));
}

// A right-click on a tile opens the panel's view menu from inside the event
// that the grid is delivering; choosing the host's list there ends the grid.
// By the time the choice returns, the grid has no tile, draws no picture and
// holds no scene showing; nothing breaks when the click's event goes on.
TEST_F(Grid, ChoosingTheListFromATilesMenuEndsTheGridSafely)
{
	ASSERT_EQ(expectPicturesMatchView(), 3);
	struct AtSwitch {
		bool viewMenu = false;
		int rows = -1;
		long showing = -1;
		long drawn = -1;
	} seen;
	PopupWatcher watcher([&](QMenu *menu) {
		seen.viewMenu = menu->actions().contains(host().listModeAction());
		PopupWatcher::choose(menu, host().listModeAction());
		seen.rows = probe.grid->model()->rowCount();
		seen.showing = showingOfAll();
		standin::renderFrame();
		seen.drawn = static_cast<long>(standin::offscreenPictures(true).size());
	});
	host().clearEventsSent();
	rightClickThroughWindowSystem(probe.viewport(), tileOf("Scene 2").centre());

	ASSERT_EQ(watcher.menusOpened(), 1);
	EXPECT_TRUE(seen.viewMenu) << "the menu is not the panel's view menu";
	EXPECT_EQ(seen.rows, 0) << "the grid's tiles outlast the switch";
	EXPECT_EQ(seen.showing, 0);
	EXPECT_EQ(seen.drawn, 0) << "a tile's picture is still drawn";
	EXPECT_TRUE(host().sceneList()->isVisible());
	EXPECT_FALSE(probe.dock->isVisible());

	processEvents();
	EXPECT_TRUE(probe.tiles().empty());
	std::map<std::string, long> drawn;
	EXPECT_EQ(support::countPicturesDrawn(drawn), 0) << "a tile's picture is still drawn";
	EXPECT_EQ(standin::outstanding().renderedCallbacks, 0);
	EXPECT_EQ(standin::outstanding().showing, 0);
	EXPECT_EQ(host().programScene(), scene("Scene 1"));
	EXPECT_EQ(countEvents(host().eventsSent(), OBS_FRONTEND_EVENT_SCENE_CHANGED), 0);
}

// The host removes a scene while the panel's menu, opened by a right-click on
// that scene's tile, runs its own event loop inside the grid's event: in that
// loop the tile leaves the grid, its picture stops and its scene is let go;
// once the menu is closed nothing has switched (the sanitizer builds run this
// too).
TEST_F(Grid, ASceneRemovedWhileItsTilesMenuIsOpenLeavesTheGridAtOnce)
{
	ASSERT_EQ(expectPicturesMatchView(), 3);
	const long refsBefore = standin::outstanding().sourceRefs;
	const long refsOnScene = standin::clientRefCount(scene("Scene 2"));
	ASSERT_GT(refsOnScene, 0);

	struct AtRemoval {
		bool settled = false;
		std::vector<std::string> names;
		long sourceRefs = -1;
		bool drawn = true;
	} seen;
	PopupWatcher watcher([&](QMenu *menu) {
		host().removeScene(scene("Scene 2"));
		// What the menu's own loop delivers meanwhile.
		seen.settled = QTest::qWaitFor(
			[&] {
				return probe.grid->model()->rowCount() == 2 &&
				       standin::outstanding().sourceRefs == refsBefore - refsOnScene;
			},
			2000);
		seen.names = probe.names();
		seen.sourceRefs = standin::outstanding().sourceRefs;
		standin::renderFrame();
		const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
		seen.drawn = std::any_of(drawn.begin(), drawn.end(), [](const standin::DrawRecord &picture) {
			return picture.sourceName == "Scene 2";
		});
		PopupWatcher::dismiss(menu);
	});
	host().clearEventsSent();
	rightClickThroughWindowSystem(probe.viewport(), tileOf("Scene 2").centre());

	ASSERT_EQ(watcher.menusOpened(), 1);
	EXPECT_TRUE(seen.settled) << "the tile outlasts its scene while the menu is open";
	EXPECT_EQ(seen.names, (std::vector<std::string>{"Scene 1", "Scene 3"}));
	EXPECT_EQ(seen.sourceRefs, refsBefore - refsOnScene) << "the removed scene is still held";
	EXPECT_FALSE(seen.drawn) << "the removed scene is still drawn";

	processEvents();
	EXPECT_EQ(probe.names(), (std::vector<std::string>{"Scene 1", "Scene 3"}));
	EXPECT_EQ(host().programScene(), scene("Scene 1"));
	EXPECT_EQ(countEvents(host().eventsSent(), OBS_FRONTEND_EVENT_SCENE_CHANGED), 0);
	EXPECT_EQ(expectPicturesMatchView(), 2);
}

TEST_F(Grid, ClickOnARemovedSceneChangesNothing)
{
	const GridTile tile = tileOf("Scene 3");
	const QPoint name = support::namePoint(tile);

	// The removal's refresh is still queued: the tile is there, its scene is not.
	host().removeScene(scene("Scene 3"));
	ASSERT_EQ(probe.tiles().size(), 3u);
	host().clearEventsSent();
	const int switches = switchCalls();
	QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, tile.centre());
	QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, name);

	EXPECT_EQ(host().programScene(), scene("Scene 1"));
	EXPECT_TRUE(host().eventsSent().empty());
	EXPECT_EQ(switchCalls(), switches) << "the module asked the host to switch to a removed scene";
	processEvents();
	EXPECT_EQ(probe.names(), (std::vector<std::string>{"Scene 1", "Scene 2"}));
}

/* ---- What every kind of refresh leaves ------------------------------------------ */

class GridRefresh;

struct RefreshCase {
	const char *name;
	std::function<void(GridRefresh &)> step;
};

void PrintTo(const RefreshCase &c, std::ostream *out)
{
	*out << c.name;
}

class GridRefresh : public Grid, public ::testing::WithParamInterface<RefreshCase> {
public:
	standin::Host &hostNow() { return host(); }
	// The wheel takes the grid to the other end of its scroll range.
	void scrollToTheOtherEnd() { wheelTo(scrollBar()->value() == 0 ? scrollBar()->maximum() : 0); }

protected:
	GridRefresh()
	{
		startScenes.clear();
		for (int i = 1; i <= 16; ++i)
			startScenes.push_back("Scene " + std::to_string(i));
	}

	// Every tile shows its scene as the host has it now: order, names,
	// tooltips, marks, what a screen reader hears, its picture in the scene's
	// colour; exactly the tiles in view draw, off screen: nothing has a display.
	void expectTilesMatchHost()
	{
		const std::vector<obs_source_t *> scenes = host().scenes();
		const std::vector<GridTile> tiles = probe.tiles();
		ASSERT_EQ(tiles.size(), scenes.size());
		const bool studio = host().studioMode();
		for (size_t i = 0; i < tiles.size(); ++i) {
			const QString name = QString::fromUtf8(obs_source_get_name(scenes[i]));
			SCOPED_TRACE(name.toStdString());
			ASSERT_EQ(tiles[i].name, name);
			EXPECT_EQ(probe.grid->model()->index(tiles[i].row, 0).data(Qt::ToolTipRole).toString(), name);
			expectMarks(probe.grid, tiles[i], scenes[i] == host().programScene(),
				    studio && scenes[i] == host().previewScene());
		}
		EXPECT_GT(expectPicturesMatchView(), 0);
		EXPECT_EQ(standin::outstanding().displays, 0) << "something of the grid has a display";
		EXPECT_EQ(support::displayOf(probe.preview), nullptr)
			<< "the single preview is never shown in the grid mode";
	}
};

TEST_P(GridRefresh, TilesShowTheHostsStateAfterwards)
{
	ASSERT_GT(scrollBar()->maximum(), 0) << "some tiles must be out of view";
	ASSERT_NO_FATAL_FAILURE(expectTilesMatchHost());
	GetParam().step(*this);
	processEvents();
	ASSERT_NO_FATAL_FAILURE(expectTilesMatchHost());
	// Twice: a refresh that finds everything as it is must leave it so.
	GetParam().step(*this);
	processEvents();
	ASSERT_NO_FATAL_FAILURE(expectTilesMatchHost());
}

const RefreshCase refreshCases[] = {
	{"NothingChanged", [](GridRefresh &t) { t.hostNow().sendEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED); }},
	{"Renamed",
	 [](GridRefresh &t) {
		 obs_source_t *second = t.hostNow().scenes()[1];
		 t.hostNow().renameScene(second, obs_source_get_name(second) + std::string("+"));
	 }},
	{"Moved", [](GridRefresh &t) { t.hostNow().moveScene(0, 2); }},
	{"MovedFromOutOfView", [](GridRefresh &t) { t.hostNow().moveScene(15, 0); }},
	{"Added",
	 [](GridRefresh &t) {
		 standin::Host &h = t.hostNow();
		 h.addScene("Added " + std::to_string(h.scenes().size()), ownColours(20)[h.scenes().size()]);
	 }},
	{"AddedAtTheTop",
	 [](GridRefresh &t) {
		 standin::Host &h = t.hostNow();
		 h.addScene("Top " + std::to_string(h.scenes().size()), ownColours(20)[h.scenes().size()]);
		 h.moveScene(static_cast<int>(h.scenes().size()) - 1, 0);
	 }},
	{"Removed", [](GridRefresh &t) { t.hostNow().removeScene(t.hostNow().scenes()[0]); }},
	{"ProgramChanged",
	 [](GridRefresh &t) {
		 standin::Host &h = t.hostNow();
		 h.setProgramScene(h.scenes()[h.programScene() == h.scenes()[1] ? 2 : 1]);
	 }},
	{"StudioPreviewChanged",
	 [](GridRefresh &t) {
		 standin::Host &h = t.hostNow();
		 h.setStudioMode(true);
		 h.setPreviewScene(h.scenes()[h.previewScene() == h.scenes()[3] ? 0 : 3]);
	 }},
	{"StudioModeToggled", [](GridRefresh &t) { t.hostNow().setStudioMode(!t.hostNow().studioMode()); }},
	{"Scrolled", [](GridRefresh &t) { t.scrollToTheOtherEnd(); }},
	{"Widened",
	 [](GridRefresh &t) {
		 QDockWidget *dock = t.hostNow().scenesDock();
		 t.hostNow().mainWindow()->resizeDocks({dock}, {dock->width() < 400 ? 430 : 300}, Qt::Horizontal);
	 }},
};

INSTANTIATE_TEST_SUITE_P(Table, GridRefresh, ::testing::ValuesIn(refreshCases),
			 [](const ::testing::TestParamInfo<RefreshCase> &info) {
				 return std::string(info.param.name);
			 });

/* ---- Pictures only for what is in view ------------------------------------------ */

class GridCulling : public Grid {
protected:
	GridCulling()
	{
		startScenes.clear();
		for (int i = 1; i <= 40; ++i)
			startScenes.push_back("Scene " + std::to_string(i));
	}
	void TearDown() override
	{
		Grid::TearDown();
		QApplication::setWheelScrollLines(wheelLines);
	}

	// The desktop's setting, which a test may change.
	const int wheelLines = QApplication::wheelScrollLines();
};

TEST_F(GridCulling, OnlyTilesInViewDrawPictures)
{
	const int inView = expectPicturesMatchView();
	EXPECT_GT(inView, 0);
	EXPECT_LT(inView, 40);
	EXPECT_EQ(static_cast<size_t>(inView), support::tilesInView(probe.grid).size());
	ASSERT_GT(scrollBar()->maximum(), 0);
}

// One line a notch, as the desktop may set the wheel: fine enough to stop
// the grid one pixel either side of a tile's edge.
TEST_F(GridCulling, ScrollingSwitchesPicturesAtTheEdgeOfTheView)
{
	QApplication::setWheelScrollLines(1);
	obs_source_t *firstScene = scene("Scene 1");
	const GridTile first = probe.tiles().front();
	ASSERT_EQ(standin::showingCount(firstScene), 1);
	ASSERT_EQ(scrollBar()->value(), 0);
	ASSERT_LT(scrollBar()->singleStep(), 240) << "the wheel's steps are too coarse for the edges";

	// Half out of view: still drawn.
	wheelTo(first.tile.center().y());
	GridTile now = probe.tiles().front();
	ASSERT_LT(now.tile.top(), 0);
	ASSERT_GT(now.picture.bottom(), 0);
	EXPECT_EQ(standin::showingCount(firstScene), 1);
	expectPicturesMatchView();

	// A row or two of its pixels left in view: still drawn.
	wheelTo(first.tile.bottom());
	now = probe.tiles().front();
	ASSERT_GE(now.tile.bottom(), 0);
	ASSERT_LE(now.tile.bottom(), 1);
	EXPECT_EQ(standin::showingCount(firstScene), 1);
	expectPicturesMatchView();

	// Only the gap below it left in view: off, and the scene no longer counts as showing.
	wheelTo(first.tile.bottom() + 2);
	now = probe.tiles().front();
	ASSERT_LT(now.tile.bottom(), 0);
	ASSERT_GE(now.cell.bottom(), 0);
	EXPECT_EQ(standin::showingCount(firstScene), 0);
	expectPicturesMatchView();

	// A tile below the view: with only the gap above it in view, off; with a
	// row or two of its pixels in view, drawn.
	wheelTo(0);
	const int height = probe.viewport()->height();
	const std::vector<GridTile> atTop = probe.tiles();
	const auto below = std::find_if(atTop.begin(), atTop.end(),
					[&](const GridTile &tile) { return tile.tile.top() >= height; });
	ASSERT_NE(below, atTop.end());
	obs_source_t *belowScene = scene(below->name.toStdString());
	wheelTo(below->tile.top() - height);
	now = probe.tiles()[static_cast<size_t>(below->row)];
	ASSERT_GE(now.tile.top(), height);
	ASSERT_LT(now.cell.top(), height);
	EXPECT_EQ(standin::showingCount(belowScene), 0);
	expectPicturesMatchView();
	wheelTo(below->tile.top() - height + 2);
	now = probe.tiles()[static_cast<size_t>(below->row)];
	ASSERT_LT(now.tile.top(), height);
	ASSERT_GE(now.tile.top(), height - 2);
	EXPECT_EQ(standin::showingCount(belowScene), 1);
	expectPicturesMatchView();

	// At the end, the last tile draws.
	wheelTo(scrollBar()->maximum());
	ASSERT_EQ(scrollBar()->value(), scrollBar()->maximum());
	EXPECT_TRUE(probe.intersectsView(probe.tiles().back()));
	EXPECT_EQ(standin::showingCount(scene("Scene 40")), 1);
	expectPicturesMatchView();
}

/* ---- Nothing is drawn that nobody can see ------------------------------------- */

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

TEST_P(GridUnseen, EveryPictureStopsAndStartsAgainOnReturn)
{
	const UnseenCase &c = GetParam();
	if (std::string(c.name) == "ScenesPanelAHiddenTab") {
		// The tab bar appears when the second dock joins; the grid settles to it first.
		tabifiedDock(host());
		host().scenesDock()->raise();
		processEvents();
	}
	const int inView = expectPicturesMatchView();
	ASSERT_GT(inView, 0);
	const long created = standin::displaysCreated();

	c.hide(host());
	processEvents();
	std::map<std::string, long> drawn;
	EXPECT_EQ(support::countPicturesDrawn(drawn), 0) << "a picture is drawn that nobody can see";
	EXPECT_EQ(showingOfAll(), 0);

	c.restore(host());
	processEvents();
	EXPECT_EQ(expectPicturesMatchView(), inView);
	EXPECT_EQ(standin::displaysCreated(), created) << "the grid made a display";
}

INSTANTIATE_TEST_SUITE_P(Table, GridUnseen, ::testing::ValuesIn(unseenCases),
			 [](const ::testing::TestParamInfo<UnseenCase> &info) { return std::string(info.param.name); });

// Nothing of the grid is a window of its own, so nothing is a subsurface
// under Wayland: the grid shows and draws a tile half scrolled out as under
// X11, and the wheel scrolls by the view's own steps.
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

TEST_F(GridCullingWayland, PartlyVisibleTilesShowAndDrawAsUnderX11)
{
	EXPECT_EQ(probe.viewport()->internalWinId(), 0u) << "the grid has a native window";
	const int step = QApplication::wheelScrollLines() * scrollBar()->singleStep();
	wheelOver(probe.viewport(), -120);
	EXPECT_EQ(scrollBar()->value(), std::min(scrollBar()->maximum(), step));

	const GridTile first = probe.tiles().front();
	wheelTo(scrollBar()->value() + first.tile.height() / 2);
	const GridTile half = support::tilesInView(probe.grid).front();
	ASSERT_LT(half.tile.top(), 0) << "no tile is half out of view";
	EXPECT_EQ(standin::showingCount(scene(half.name.toStdString())), 1);
	EXPECT_EQ(support::pictureColour(probe.grid, half), standin::sourceColor(scene(half.name.toStdString())));
	EXPECT_GT(expectPicturesMatchView(), 0);
	EXPECT_EQ(standin::outstanding().displays, 0);
}

} // namespace
