// The grid's column and size arithmetic, checked on the view's cells and the
// pixels it paints for exact viewport widths.
#include "LoneDockTest.hpp"

#include "common/TileGeometry.hpp"
#include "grid/SceneGrid.hpp"

#include <standin/ObsStandin.hpp>
#include <support/EventPump.hpp>
#include <support/GridTiles.hpp>

#include <QFontMetrics>
#include <QImage>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <ostream>
#include <set>

namespace {

struct LayoutCase {
	int viewportWidth;
	int columns;
	int tileWidth;
	int previewHeight;
};

void PrintTo(const LayoutCase &c, std::ostream *out)
{
	*out << "viewport " << c.viewportWidth;
}

// A cell (width - 1) / columns wide, at least 80: Qt's list view starts a new
// row where a cell would reach the width. The tile is the cell less 4, its
// picture max(36, (tile width - 14) * 9 / 16) high.
const LayoutCase layoutCases[] = {
	{269, 1, 264, 140}, {270, 2, 130, 65}, {405, 3, 130, 65}, {400, 2, 195, 101},
	{100, 1, 95, 45},   {80, 1, 76, 36},   {70, 1, 76, 36},   {700, 5, 135, 68},
};

std::vector<std::string> sceneNames(int count)
{
	std::vector<std::string> names;
	for (int i = 1; i <= count; ++i)
		names.push_back("Scene " + std::to_string(i));
	return names;
}

size_t columnsOf(const std::vector<GridTile> &tiles)
{
	std::set<int> lefts;
	for (const GridTile &tile : tiles)
		lefts.insert(tile.tile.x());
	return lefts.size();
}

// How many rows, from the top of the tile's picture down its middle, Qt paints
// other than the tile's own background: the picture's height as painted.
int paintedPictureHeight(const QImage &shot, const GridTile &tile)
{
	const int x = tile.picture.center().x();
	const QRgb background = shot.pixel(x, tile.picture.top() - 2);
	if (shot.pixel(x, tile.picture.top() - 1) != background)
		return -1; // the picture starts above where it should
	int height = 0;
	while (tile.picture.top() + height < shot.height() && shot.pixel(x, tile.picture.top() + height) != background)
		++height;
	return height;
}

// Every tile sits in its row and column with the computed width, picture
// height and tile height; Qt paints each picture of the tiles in view so.
void expectGrid(const DockProbe &probe, const LayoutCase &c)
{
	const std::vector<GridTile> tiles = probe.tiles();
	ASSERT_FALSE(tiles.empty());
	EXPECT_EQ(columnsOf(tiles), static_cast<size_t>(std::min<int>(c.columns, static_cast<int>(tiles.size()))));
	// The state line is a line of text and 2 pixels, the name a line and a
	// flat button's 10 pixels of padding; frame, margins and row gaps 20 in all.
	const int lineHeight = probe.grid->fontMetrics().height();
	const int tileHeight = c.previewHeight + 20 + (lineHeight + 2) + (lineHeight + 10);
	const QImage shot = probe.viewport()->grab().toImage();
	int painted = 0;
	int rowTop = tiles[0].tile.y();
	for (size_t i = 0; i < tiles.size(); ++i) {
		SCOPED_TRACE(tiles[i].name.toStdString());
		const GridTile &tile = tiles[i];
		const int column = static_cast<int>(i) % c.columns;
		if (column == 0 && i > 0) {
			EXPECT_EQ(tile.tile.y(), rowTop + tileHeight + 2 * TileGeometry::gap);
			rowTop = tile.tile.y();
		}
		EXPECT_EQ(tile.tile.y(), rowTop);
		EXPECT_EQ(tile.tile.x(), 2 + column * (c.tileWidth + 4));
		EXPECT_EQ(tile.tile.width(), c.tileWidth);
		EXPECT_EQ(tile.tile.height(), tileHeight);
		if (probe.intersectsView(tile) && shot.rect().contains(tile.picture)) {
			EXPECT_EQ(paintedPictureHeight(shot, tile), c.previewHeight);
			++painted;
		}
	}
	EXPECT_GT(painted, 0);
}

class GridLayout : public LoneDockTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
	GridLayout() { startScenes = sceneNames(7); }
};

TEST_P(GridLayout, ColumnsAndSizesFollowTheViewportWidth)
{
	const LayoutCase &c = GetParam();
	ASSERT_NO_FATAL_FAILURE(showLive(c.viewportWidth));
	expectGrid(probe, c);
}

INSTANTIATE_TEST_SUITE_P(Table, GridLayout, ::testing::ValuesIn(layoutCases),
			 [](const ::testing::TestParamInfo<LayoutCase> &info) {
				 return "width" + std::to_string(info.param.viewportWidth);
			 });

class GridRelayout : public LoneDockTest {
protected:
	GridRelayout() { startScenes = sceneNames(7); }
};

TEST_F(GridRelayout, ResizingTheViewportLaysTheGridOutAgain)
{
	ASSERT_NO_FATAL_FAILURE(showLive(700));
	for (const LayoutCase &c : {layoutCases[3], layoutCases[2], layoutCases[4], layoutCases[7]}) {
		SCOPED_TRACE(c.viewportWidth);
		ASSERT_NO_FATAL_FAILURE(resizeViewport(c.viewportWidth));
		expectGrid(probe, c);
	}
}

// Leaving the live view lets every tile go; a narrower grid afterwards is laid
// out for its own width, with none of the wider one's columns left over.
TEST_F(GridRelayout, NarrowerGridAfterDeactivationKeepsNoOldColumns)
{
	ASSERT_NO_FATAL_FAILURE(showLive(700));
	ASSERT_EQ(columnsOf(probe.tiles()), 5u);

	dock->setActive(false);
	processEvents();
	ASSERT_TRUE(probe.tiles().empty());
	ASSERT_NO_FATAL_FAILURE(resizeViewport(300));
	dock->setActive(true);
	processEvents();

	expectGrid(probe, {300, 2, 145, 73});
	for (const GridTile &tile : probe.tiles())
		EXPECT_LE(tile.cell.right(), 300) << tile.name.toStdString();
}

// Qt paints each tile's picture where the tile is: when the grid moves the
// tiles without resizing them, or scrolls, the panel shows every tile in view
// with its own scene's picture in the middle of its picture's place.
class GridPictures : public LoneDockTest {
protected:
	GridPictures() { startScenes = sceneNames(7); }

	void expectPicturesOverTheirTiles()
	{
		int inView = 0;
		for (const GridTile &tile : probe.tiles()) {
			if (!probe.viewport()->rect().contains(tile.centre()))
				continue;
			++inView;
			SCOPED_TRACE(tile.name.toStdString());
			EXPECT_EQ(support::pictureColour(probe.grid, tile),
				  standin::sourceColor(host().scene(tile.name.toStdString())));
		}
		EXPECT_GT(inView, 0);
	}
};

TEST_F(GridPictures, PicturesFollowTheirTiles)
{
	// Two and three columns of the same tile width: the tiles move, none is resized.
	ASSERT_NO_FATAL_FAILURE(showLive(270, 260));
	QScrollBar *bar = probe.grid->verticalScrollBar();
	ASSERT_GT(bar->maximum(), 0);
	{
		SCOPED_TRACE("two columns");
		expectPicturesOverTheirTiles();
	}
	const int tileWidth = probe.tiles().front().tile.width();

	ASSERT_NO_FATAL_FAILURE(resizeViewport(405, 260));
	ASSERT_EQ(probe.tiles().front().tile.width(), tileWidth);
	ASSERT_EQ(columnsOf(probe.tiles()), 3u);
	{
		SCOPED_TRACE("three columns");
		expectPicturesOverTheirTiles();
	}

	ASSERT_GT(bar->maximum(), 0);
	for (int value : {bar->maximum(), 0}) {
		SCOPED_TRACE("scrolled to " + std::to_string(value));
		bar->setValue(value);
		processEvents();
		expectPicturesOverTheirTiles();
	}
}

// A change in a scene reaches its tile's picture on screen within three frames,
// with every tile of the grid drawn: what the window shows, as painted when Qt
// updated it, not painted anew for the check.
TEST_F(GridPictures, ASceneChangeShowsInItsTileWithinThreeFrames)
{
	ASSERT_NO_FATAL_FAILURE(showLive(405, 1000));
	ASSERT_EQ(support::tilesInView(probe.grid).size(), probe.tiles().size());
	const GridTile tile = probe.tiles().front();
	obs_source_t *scene = host().scene(tile.name.toStdString());
	QWindow *window = dock->windowHandle();
	ASSERT_NE(window, nullptr);
	const QPoint centre = probe.viewport()->mapTo(dock.get(), tile.centre());
	const auto onScreen = [&] {
		const QImage shot =
			window->screen()->grabWindow(window->winId(), centre.x(), centre.y(), 1, 1).toImage();
		return shot.isNull() ? QRgb(0) : shot.pixel(0, 0);
	};
	ASSERT_EQ(onScreen(), standin::sourceColor(scene));

	constexpr QRgb changed = 0xffd35400;
	standin::setSourceColor(scene, changed);
	int frames = 0;
	while (frames < 10 && onScreen() != changed) {
		standin::renderFrame();
		support::pumpEvents();
		++frames;
	}
	EXPECT_LE(frames, 3) << "frames until the tile shows the change";
	EXPECT_EQ(support::pictureColour(probe.grid, tile), changed);
}

class GridScrollBar : public LoneDockTest {
protected:
	GridScrollBar() { startScenes = sceneNames(1); }

	std::vector<obs_source_t *> addScenes(int count)
	{
		std::vector<obs_source_t *> added;
		for (int i = 0; i < count; ++i)
			added.push_back(host().addScene("Extra " + std::to_string(host().scenes().size())));
		dock->updateView();
		processEvents();
		return added;
	}

	size_t columns() const { return columnsOf(probe.tiles()); }
	int tileWidth() const { return probe.tiles().front().tile.width(); }
};

// A collection that grows past the view brings the scroll bar, and one that
// shrinks back takes it away; at a fixed panel width the column count and the
// tiles' width stay the same meanwhile.
TEST_F(GridScrollBar, ColumnsDoNotDependOnTheScrollBar)
{
	// A width at which the scroll bar's room decides between one and two
	// columns, and a height that two columns of four tiles fit but one does not.
	ASSERT_NO_FATAL_FAILURE(showLive(270 - scrollBarRoom() / 2, 300));
	QScrollBar *bar = probe.grid->verticalScrollBar();
	ASSERT_FALSE(bar->isVisible());
	const int width = tileWidth();

	const std::vector<obs_source_t *> first = addScenes(3);
	const size_t before = columns();
	EXPECT_EQ(tileWidth(), width);

	const std::vector<obs_source_t *> added = addScenes(8);
	ASSERT_TRUE(bar->isVisible());
	EXPECT_EQ(columns(), before);
	EXPECT_EQ(tileWidth(), width);

	const auto remove = [this](const std::vector<obs_source_t *> &scenes) {
		for (obs_source_t *extra : scenes)
			host().removeScene(extra);
		dock->updateView();
		processEvents();
	};
	remove(added);
	EXPECT_EQ(probe.tiles().size(), 4u);
	EXPECT_EQ(columns(), before);
	EXPECT_EQ(tileWidth(), width);

	remove(first);
	ASSERT_EQ(probe.tiles().size(), 1u);
	EXPECT_FALSE(bar->isVisible());
	EXPECT_EQ(tileWidth(), width);
}

/* ---- Readiness --------------------------------------------------------------- */

using GridReadiness = LoneDockTest;

// A left click on the tile's picture and one on its name; a double-click too.
TEST_F(GridReadiness, ClicksWhileNotReadyDoNothing)
{
	ASSERT_NO_FATAL_FAILURE(showLive(400));
	obs_source_t *second = host().scene("Scene 2");
	const GridTile tile = probe.tile(QStringLiteral("Scene 2"));
	ASSERT_TRUE(tile.valid());
	const QPoint onName(tile.tile.center().x(),
			    tile.tile.bottom() - TileGeometry::border - TileGeometry::margin - 4);
	ASSERT_NE(host().programScene(), second);

	// No collection loaded, as the panel tells its grid at each update.
	dock->sceneGrid()->setReady(false);
	host().clearEventsSent();
	QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, tile.centre());
	QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, onName);
	QTest::mouseDClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, tile.centre());
	processEvents();
	EXPECT_NE(host().programScene(), second);
	EXPECT_TRUE(host().eventsSent().empty());

	dock->sceneGrid()->setReady(true);
	QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, tile.centre());
	EXPECT_EQ(host().programScene(), second);
}

} // namespace
