// The tile-size rule and its preference, and where the keyboard's keys move in
// the grid: the arithmetic on its own, and the sizes on a panel's real tiles.
#include "LoneDockTest.hpp"

#include "grid/TileNavigation.hpp"
#include "grid/TileSize.hpp"

#include <QListView>

#include <util/config-file.h>

#include <set>

namespace {

/* ---- Columns per size and width -------------------------------------------- */

struct ColumnCase {
	TileSize size;
	int width;
	int columns;
};

const ColumnCase columnCases[] = {
	{TileSize::Small, 0, 1},    {TileSize::Small, 199, 1},   {TileSize::Small, 200, 2},  {TileSize::Small, 299, 2},
	{TileSize::Small, 300, 3},  {TileSize::Small, 1000, 10}, {TileSize::Medium, 269, 1}, {TileSize::Medium, 270, 2},
	{TileSize::Medium, 405, 3}, {TileSize::Large, 399, 1},   {TileSize::Large, 400, 2},  {TileSize::Large, 1000, 5},
	{TileSize::Large, -5, 1},
};

TEST(TileSizeRule, ColumnsPerSizeAndWidth)
{
	for (const ColumnCase &c : columnCases) {
		SCOPED_TRACE(std::string(tileSizeKey(c.size)) + " " + std::to_string(c.width));
		EXPECT_EQ(gridColumns(c.size, c.width), c.columns);
	}
}

// Medium is the grid's original rule at every width.
TEST(TileSizeRule, MediumIsTheOriginalColumnStep)
{
	for (int width = 0; width <= 4000; ++width)
		ASSERT_EQ(gridColumns(TileSize::Medium, width), std::max(1, width / 135)) << width;
}

// Smaller tiles never give fewer columns than larger ones, at any width.
TEST(TileSizeRule, SmallerTilesNeverGiveFewerColumns)
{
	for (int width = 0; width <= 4000; ++width) {
		ASSERT_GE(gridColumns(TileSize::Small, width), gridColumns(TileSize::Medium, width)) << width;
		ASSERT_GE(gridColumns(TileSize::Medium, width), gridColumns(TileSize::Large, width)) << width;
	}
}

TEST(TileSizeRule, StepsStopAtSmallAndLarge)
{
	EXPECT_EQ(stepTileSize(TileSize::Medium, -1), TileSize::Small);
	EXPECT_EQ(stepTileSize(TileSize::Medium, 1), TileSize::Large);
	EXPECT_EQ(stepTileSize(TileSize::Small, -3), TileSize::Small);
	EXPECT_EQ(stepTileSize(TileSize::Large, 2), TileSize::Large);
	EXPECT_EQ(stepTileSize(TileSize::Small, 5), TileSize::Large);
	EXPECT_EQ(stepTileSize(TileSize::Large, 0), TileSize::Large);
}

TEST(TileSizeRule, StoredTextsReadBackAndAnythingElseIsMedium)
{
	for (TileSize size : {TileSize::Small, TileSize::Medium, TileSize::Large})
		EXPECT_EQ(tileSizeFromKey(tileSizeKey(size)), size);
	for (const char *bad : {static_cast<const char *>(nullptr), "", "small", "LARGE", "Huge", "0", "2", " Small"})
		EXPECT_EQ(tileSizeFromKey(bad), TileSize::Medium) << (bad ? bad : "null");
}

/* ---- Keyboard moves ------------------------------------------------------------ */

struct MoveCase {
	const char *what;
	int key;
	int index;
	int count;
	int columns;
	int pageRows;
	int expected;
};

const MoveCase moveCases[] = {
	{"right", Qt::Key_Right, 0, 7, 3, 2, 1},
	{"right wraps to the next row", Qt::Key_Right, 2, 7, 3, 2, 3},
	{"right at the last tile", Qt::Key_Right, 6, 7, 3, 2, 6},
	{"left wraps to the row above", Qt::Key_Left, 3, 7, 3, 2, 2},
	{"left at the first tile", Qt::Key_Left, 0, 7, 3, 2, 0},
	{"down a row", Qt::Key_Down, 1, 7, 3, 2, 4},
	{"down to a short last row", Qt::Key_Down, 5, 7, 3, 2, 6},
	{"down on the last row", Qt::Key_Down, 6, 7, 3, 2, 6},
	{"up a row", Qt::Key_Up, 4, 7, 3, 2, 1},
	{"up on the first row", Qt::Key_Up, 2, 7, 3, 2, 2},
	{"home", Qt::Key_Home, 5, 7, 3, 2, 0},
	{"end", Qt::Key_End, 1, 7, 3, 2, 6},
	{"page down by the rows in view", Qt::Key_PageDown, 0, 20, 2, 3, 6},
	{"page down past the end", Qt::Key_PageDown, 15, 20, 2, 3, 19},
	{"page down to a short last row", Qt::Key_PageDown, 2, 7, 3, 5, 6},
	{"page up by the rows in view", Qt::Key_PageUp, 13, 20, 2, 3, 7},
	{"page up past the start keeps the column", Qt::Key_PageUp, 5, 20, 2, 3, 1},
	{"a page is at least a row", Qt::Key_PageDown, 0, 7, 3, 0, 3},
	{"one column", Qt::Key_Down, 0, 3, 1, 1, 1},
	{"one tile", Qt::Key_End, 0, 1, 4, 1, 0},
	{"a key that does not move", Qt::Key_A, 2, 7, 3, 2, -1},
	{"no tiles", Qt::Key_Down, 0, 0, 3, 2, -1},
};

TEST(TileNavigation, KeysMoveInGridOrder)
{
	for (const MoveCase &c : moveCases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(tileAfterKey(c.key, c.index, c.count, c.columns, c.pageRows), c.expected);
	}
}

/* ---- The sizes on a panel's real tiles, and the stored preference ------------ */

class TileSizeGrid : public LoneDockTest {
protected:
	TileSizeGrid()
	{
		for (int i = 1; i <= 9; ++i)
			startScenes.push_back("Extra " + std::to_string(i));
	}

	size_t columns() const
	{
		std::set<int> lefts;
		for (const GridTile &tile : probe.tiles())
			lefts.insert(tile.tile.x());
		return lefts.size();
	}

	config_t *config() { return host().userConfig(); }
	const char *storedSize() { return config_get_string(config(), "Vantelo", "TileSize"); }

	// A new panel, as after a restart of the host, reading the stored preference.
	void rebuildDock(int viewportWidth)
	{
		dock->shutdown();
		dock.reset();
		processEvents();
		dock = std::make_unique<Vantelo>(nullptr);
		probe = DockProbe::find(dock.get(), QStringLiteral("Mode"), QStringLiteral("FixedScene"));
		ASSERT_TRUE(probe.complete());
		ASSERT_NO_FATAL_FAILURE(showLive(viewportWidth));
	}
};

// The host's default Scenes panel is 264 pixels wide, its scroll bar's room included.
TEST_F(TileSizeGrid, SmallFitsTwoColumnsInTheDefaultPanelAndThreeIn400)
{
	ASSERT_NO_FATAL_FAILURE(showLive(264 - scrollBarRoom()));
	EXPECT_EQ(columns(), 1u);
	dock->setTileSize(TileSize::Small);
	EXPECT_GE(columns(), 2u);
	for (const GridTile &tile : probe.tiles())
		EXPECT_GE(tile.tile.width(), 76) << tile.name.toStdString();

	ASSERT_NO_FATAL_FAILURE(resizeViewport(400 - scrollBarRoom()));
	EXPECT_GE(columns(), 3u);
	dock->setTileSize(TileSize::Large);
	EXPECT_EQ(columns(), 1u);
}

// A change of size lays the grid out at once, at the same width, and back:
// after the others, Medium gives every tile the place it had at first.
TEST_F(TileSizeGrid, EachSizeAppliesAtOnceAndMediumGivesTheOriginalGrid)
{
	ASSERT_NO_FATAL_FAILURE(showLive(700));
	ASSERT_EQ(columns(), 5u);
	std::vector<QRect> medium;
	for (const GridTile &tile : probe.tiles())
		medium.push_back(tile.tile);
	dock->setTileSize(TileSize::Small);
	EXPECT_EQ(columns(), 7u);
	dock->setTileSize(TileSize::Large);
	EXPECT_EQ(columns(), 3u);
	dock->setTileSize(TileSize::Medium);
	EXPECT_EQ(columns(), 5u);
	const std::vector<GridTile> tiles = probe.tiles();
	ASSERT_EQ(tiles.size(), medium.size());
	for (size_t i = 0; i < tiles.size(); ++i)
		EXPECT_EQ(tiles[i].tile, medium[i]) << tiles[i].name.toStdString();
}

TEST_F(TileSizeGrid, AbsentUnknownOrMalformedPreferenceReadsAsMedium)
{
	ASSERT_NO_FATAL_FAILURE(showLive(700));
	EXPECT_EQ(dock->currentTileSize(), TileSize::Medium);
	for (const char *bad : {"Huge", "", "1", "small"}) {
		SCOPED_TRACE(bad);
		config_set_string(config(), "Vantelo", "TileSize", bad);
		ASSERT_NO_FATAL_FAILURE(rebuildDock(700));
		EXPECT_EQ(dock->currentTileSize(), TileSize::Medium);
		EXPECT_EQ(columns(), 5u);
	}
}

// The choice goes into its own key: the live-preview preference beside it is
// neither written nor changed, so a version that reads only that one is unaffected.
TEST_F(TileSizeGrid, StoredChoiceComesBackAndLeavesTheLivePreviewKeyAlone)
{
	config_set_bool(config(), "Vantelo", "LivePreview", true);
	storeTileSize(TileSize::Large);
	EXPECT_STREQ(storedSize(), "Large");
	EXPECT_TRUE(config_get_bool(config(), "Vantelo", "LivePreview"));

	ASSERT_NO_FATAL_FAILURE(rebuildDock(700));
	EXPECT_EQ(dock->currentTileSize(), TileSize::Large);
	EXPECT_EQ(columns(), 3u);

	storeTileSize(TileSize::Small);
	EXPECT_EQ(readTileSize(), TileSize::Small);
	config_remove_value(config(), "Vantelo", "TileSize");
	EXPECT_EQ(readTileSize(), TileSize::Medium);
}

} // namespace
