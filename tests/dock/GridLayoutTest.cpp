// The grid's column and size arithmetic, checked on the tiles' real geometry
// for exact viewport widths.
#include "LoneDockTest.hpp"

#include <standin/ObsStandin.hpp>
#include <support/EventPump.hpp>
#include <support/PanelPieces.hpp>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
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

const LayoutCase layoutCases[] = {
	{269, 1, 265, 141}, {270, 2, 131, 65}, {405, 3, 131, 65}, {400, 2, 196, 102},
	{100, 1, 96, 46},   {80, 1, 76, 36},   {70, 1, 76, 36},   {700, 5, 136, 68},
};

std::vector<std::string> sceneNames(int count)
{
	std::vector<std::string> names;
	for (int i = 1; i <= count; ++i)
		names.push_back("Scene " + std::to_string(i));
	return names;
}

// Every tile sits in its row and column with the computed width, preview height and tile height.
void expectGrid(const DockProbe &probe, const LayoutCase &c)
{
	const std::vector<QFrame *> tiles = probe.tiles();
	ASSERT_FALSE(tiles.empty());
	int rowTop = tiles[0]->y();
	for (size_t i = 0; i < tiles.size(); ++i) {
		SCOPED_TRACE(i);
		QFrame *tile = tiles[i];
		const int column = static_cast<int>(i) % c.columns;
		if (column == 0 && i > 0) {
			EXPECT_GT(tile->y(), rowTop);
			rowTop = tile->y();
		}
		EXPECT_EQ(tile->y(), rowTop);
		EXPECT_EQ(tile->x(), 2 + column * (c.tileWidth + 4));
		EXPECT_EQ(tile->width(), c.tileWidth);
		EXPECT_EQ(tileSurface(tile)->height(), c.previewHeight);
		EXPECT_EQ(tile->height(), tileName(tile)->height() + tileState(tile)->height() + 20 + c.previewHeight);
	}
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

// Leaving the live view forgets the grid's layout; a narrower grid afterwards
// must not keep the stretch of the wider one's extra columns.
TEST_F(GridRelayout, NarrowerGridAfterDeactivationKeepsNoOldColumnStretch)
{
	ASSERT_NO_FATAL_FAILURE(showLive(700));
	ASSERT_EQ(probe.grid()->columnCount(), 5);

	dock->setActive(false);
	ASSERT_TRUE(probe.tiles().empty());
	ASSERT_NO_FATAL_FAILURE(resizeViewport(300));
	dock->setActive(true);
	processEvents();

	expectGrid(probe, {300, 2, 146, 74});
	for (int column = 2; column < probe.grid()->columnCount(); ++column)
		EXPECT_EQ(probe.grid()->columnStretch(column), 0) << column;
}

// Qt paints each tile's picture where the tile is: when the grid moves the
// tiles without resizing them, or scrolls, the panel shows every tile in view
// with its own scene's picture in the middle of its preview.
class GridPictures : public LoneDockTest {
protected:
	GridPictures() { startScenes = sceneNames(7); }

	void expectPicturesOverTheirTiles()
	{
		QWidget *viewport = probe.scrollArea->viewport();
		const QImage panel = dock->grab().toImage();
		int inView = 0;
		for (QFrame *tile : probe.tiles()) {
			QWidget *surface = tileSurface(tile);
			const QPoint centre = surface->mapTo(viewport, surface->rect().center());
			if (!viewport->rect().contains(centre))
				continue;
			++inView;
			SCOPED_TRACE(tile->toolTip().toStdString());
			const QPoint onPanel = surface->mapTo(dock.get(), surface->rect().center());
			EXPECT_EQ(panel.pixel(onPanel),
				  standin::sourceColor(host().scene(tile->toolTip().toStdString())));
		}
		EXPECT_GT(inView, 0);
	}
};

TEST_F(GridPictures, PicturesFollowTheirTiles)
{
	// Two and three columns of the same tile width: the tiles move, none is resized.
	ASSERT_NO_FATAL_FAILURE(showLive(270, 260));
	ASSERT_TRUE(probe.scrollArea->verticalScrollBar()->maximum() > 0);
	{
		SCOPED_TRACE("two columns");
		expectPicturesOverTheirTiles();
	}
	const int tileWidth = probe.tiles().front()->width();

	ASSERT_NO_FATAL_FAILURE(resizeViewport(405, 260));
	ASSERT_EQ(probe.tiles().front()->width(), tileWidth);
	{
		SCOPED_TRACE("three columns");
		expectPicturesOverTheirTiles();
	}

	QScrollBar *bar = probe.scrollArea->verticalScrollBar();
	for (int value : {bar->maximum(), 0}) {
		SCOPED_TRACE("scrolled to " + std::to_string(value));
		bar->setValue(value);
		processEvents();
		expectPicturesOverTheirTiles();
	}
}

// A change in a scene reaches its tile's picture on screen within three frames,
// with every tile of the grid drawn.
TEST_F(GridPictures, ASceneChangeShowsInItsTileWithinThreeFrames)
{
	ASSERT_NO_FATAL_FAILURE(showLive(405, 400));
	QFrame *tile = probe.tiles().front();
	obs_source_t *scene = host().scene(tile->toolTip().toStdString());
	ASSERT_EQ(support::pictureCentre(tileSurface(tile)), standin::sourceColor(scene));

	constexpr QRgb changed = 0xff8e44ad;
	standin::setSourceColor(scene, changed);
	int frames = 0;
	while (frames < 10 && support::pictureCentre(tileSurface(tile)) != changed) {
		standin::renderFrame();
		support::pumpEvents();
		++frames;
	}
	EXPECT_LE(frames, 3) << "frames until the tile shows the change";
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

	size_t columns() const
	{
		std::set<int> lefts;
		for (QFrame *tile : probe.tiles())
			lefts.insert(tile->x());
		return lefts.size();
	}
};

// A collection that grows past the view brings the scroll bar; the column count
// at a fixed panel width is the same before, meanwhile and after it shrinks back.
TEST_F(GridScrollBar, ColumnsDoNotDependOnTheScrollBar)
{
	// A width at which the scroll bar's room decides between one and two
	// columns, and a height that two columns of four tiles fit but one does not.
	ASSERT_NO_FATAL_FAILURE(showLive(270 - scrollBarRoom() / 2, 300));
	QScrollBar *bar = probe.scrollArea->verticalScrollBar();
	addScenes(3);
	const size_t before = columns();

	const std::vector<obs_source_t *> added = addScenes(8);
	ASSERT_TRUE(bar->isVisible());
	EXPECT_EQ(columns(), before);

	for (obs_source_t *extra : added)
		host().removeScene(extra);
	dock->updateView();
	processEvents();
	EXPECT_EQ(probe.tiles().size(), 4u);
	EXPECT_EQ(columns(), before);
}

/* ---- Readiness --------------------------------------------------------------- */

using GridReadiness = LoneDockTest;

TEST_F(GridReadiness, ClicksWhileNotReadyDoNothing)
{
	ASSERT_NO_FATAL_FAILURE(showLive(400));
	obs_source_t *second = host().scene("Scene 2");
	QFrame *tile = probe.tile(QStringLiteral("Scene 2"));
	ASSERT_NE(tile, nullptr);

	dock->setReady(false);
	host().clearEventsSent();
	QTest::mouseClick(tileSurface(tile), Qt::LeftButton);
	QTest::mouseClick(tileName(tile), Qt::LeftButton);
	EXPECT_NE(host().programScene(), second);
	EXPECT_TRUE(host().eventsSent().empty());

	dock->setReady(true);
	QTest::mouseClick(tileSurface(tile), Qt::LeftButton);
	EXPECT_EQ(host().programScene(), second);
}

} // namespace
