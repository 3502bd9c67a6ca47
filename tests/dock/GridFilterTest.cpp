// Type to filter, through the real module: what opens the field, what the grid
// then shows and renders, Enter, Esc and Backspace, the host's events while
// the grid is filtered, and what closes the filter for good.
#include "DockHostTest.hpp"
#include "PopupWatcher.hpp"

#include <standin/ObsStandin.hpp>
#include <support/PanelPieces.hpp>

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

using Names = std::vector<std::string>;

const Names startNames = {"Intro",     "Gameplay", "Game Over", "Break",  "BRB Screen", "Chatting",
			  "Interview", "Outro",    "Camera",    "Ending", "Sponsor",    "Credits"};

class GridFilter : public DockHostTest {
protected:
	GridFilter() { startScenes = startNames; }

	// Each scene a colour of its own, so that a tile shows whose picture it draws.
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = DockHostTest::hostOptions();
		for (size_t i = 0; i < startScenes.size(); ++i)
			options.defaultSceneColors.push_back(colourOf(i));
		return options;
	}
	static QRgb colourOf(size_t scene) { return QColor::fromHsv(static_cast<int>(scene) * 30, 200, 220).rgb(); }
	static QRgb colourOf(const std::string &name)
	{
		const auto at = std::find(startNames.begin(), startNames.end(), name);
		return at == startNames.end() ? 0 : colourOf(static_cast<size_t>(at - startNames.begin()));
	}

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(DockHostTest::SetUp());
		ASSERT_NO_FATAL_FAILURE(showLivePreview());
		ASSERT_NO_FATAL_FAILURE(activateMainWindow());
		field = probe.filterField;
		ASSERT_TRUE(field->isHidden());
		// A known program scene lets a later test show that Enter without a match switched
		// nothing.
		host().setProgramScene(scene("Intro"));
		processEvents();
	}

	// The scenes of the tiles in the grid, in reading order.
	Names shownScenes() const { return probe.names(); }
	GridTile tileOf(const std::string &name) const { return probe.tile(QString::fromStdString(name)); }

	// isVisible() is also false while a parent is hidden, so this proves the filter closed only
	// when the grid itself is on screen.
	bool filterOpen() const { return field->isVisible(); }
	std::string status() const
	{
		// The marker keeps a hidden line apart from a visible one with empty text.
		return probe.statusLabel->isVisible() ? probe.statusLabel->text().toStdString() : "<hidden>";
	}

	// Frames until every tile in view has had time for its picture.
	void drawPictures()
	{
		for (int i = 0; i < support::framesToPicture; ++i)
			standin::renderFrame();
		processEvents();
	}

	// A click on the grid's empty space, the gap left of the first column, takes the keyboard there.
	void clickEmptyGridSpace()
	{
		const QPoint at(1, probe.viewport()->height() / 2);
		for (const GridTile &tile : probe.tiles())
			ASSERT_FALSE(tile.tile.contains(at)) << "no tile there, but " << tile.name.toStdString();
		QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, at);
		processEvents();
	}

	// Whether the scene's showing reference was given back since the log was cleared.
	static bool showingDropped(const std::string &name)
	{
		const std::vector<standin::ShowingCall> calls = standin::showingLog();
		return std::any_of(calls.begin(), calls.end(), [&](const standin::ShowingCall &call) {
			return call.source == name && !call.increment;
		});
	}

	// The cell that follows the tile's, in the grid's reading order.
	QRect cellAfter(const GridTile &tile) const
	{
		std::set<int> lefts;
		for (const GridTile &each : probe.tiles())
			lefts.insert(each.cell.left());
		const bool lastColumn = lefts.empty() || tile.cell.left() == *lefts.rbegin();
		return lastColumn ? QRect(QPoint(*lefts.begin(), tile.cell.bottom() + 1), tile.cell.size())
				  : tile.cell.translated(tile.cell.width(), 0);
	}

	// The colours of a tile found painted in the viewport's `area`: a scene's
	// picture, a picture's background, a frame.
	std::set<std::string> paintedTileColours(const QRect &area) const
	{
		std::map<QRgb, std::string> colours = {{QColor(0x18, 0x18, 0x18).rgb(), "picture background"},
						       {QColor("#e55353").rgb(), "program frame"},
						       {QColor("#40bd78").rgb(), "preview frame"},
						       {QColor("#737780").rgb(), "frame"}};
		for (const std::string &name : startNames)
			colours[colourOf(name)] = name;
		std::set<std::string> found;
		const QImage image = probe.viewport()->grab(area).toImage();
		for (int y = 0; y < image.height(); ++y)
			for (int x = 0; x < image.width(); ++x) {
				const auto it = colours.find(image.pixel(x, y) | 0xff000000u);
				if (it != colours.end())
					found.insert(it->second);
			}
		return found;
	}

	QPointer<QLineEdit> field;
};

/* ---- What opens the filter ------------------------------------------------------- */

struct OpeningKey {
	const char *name;
	bool fromEmptySpace; // the keyboard came in by a click on empty grid space, not by Tab
	int key;             // with the modifiers, unless a character is typed
	Qt::KeyboardModifiers modifiers;
	// Zero means that key and modifiers are pressed instead; otherwise those two are ignored.
	char character;
	bool opens;
	// This and the status are compared only when the key opens the field; the other rows leave
	// them empty.
	const char *text;   // the field's text when it opens
	const char *status; // the status line then
};

void PrintTo(const OpeningKey &c, std::ostream *out)
{
	*out << c.name;
}

class FilterOpening : public GridFilter, public ::testing::WithParamInterface<OpeningKey> {};

TEST_P(FilterOpening, OnlyTextAndCtrlFOpenTheField)
{
	const OpeningKey &c = GetParam();
	if (c.fromEmptySpace) {
		ASSERT_NO_FATAL_FAILURE(clickEmptyGridSpace());
		ASSERT_TRUE(probe.grid->hasFocus());
	} else {
		ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	}
	if (c.character)
		ASSERT_NO_FATAL_FAILURE(type(QString(QChar(c.character))));
	else
		ASSERT_NO_FATAL_FAILURE(press(c.key, c.modifiers));
	EXPECT_EQ(filterOpen(), c.opens);
	if (!c.opens) {
		EXPECT_EQ(shownScenes(), startNames);
		EXPECT_EQ(status(), "<hidden>");
		EXPECT_TRUE(probe.grid->hasFocus());
		return;
	}
	EXPECT_TRUE(field->hasFocus());
	EXPECT_EQ(field->text().toStdString(), c.text);
	EXPECT_EQ(status(), c.status);
}

// The letter c is in BRB Screen, Chatting, Camera and Credits; a capital G finds Gameplay, Game
// Over, Chatting and Ending, so case is ignored. The literal for the digit is split because a hex
// escape takes in every hex digit that follows: unsplit, the 7 would become part of the escape
// before it.
INSTANTIATE_TEST_SUITE_P(
	Keys, FilterOpening,
	::testing::Values(
		OpeningKey{"Letter", false, Qt::Key_C, Qt::NoModifier, 0, true, "c", "4 of 12 scenes"},
		OpeningKey{"CapitalFromEmptySpace", true, 0, Qt::NoModifier, 'G', true, "G", "4 of 12 scenes"},
		OpeningKey{"Digit", false, 0, Qt::NoModifier, '7', true, "7",
			   "No scene name contains \xe2\x80\x9c"
			   "7\xe2\x80\x9d."},
		OpeningKey{"CtrlF", false, Qt::Key_F, Qt::ControlModifier, 0, true, "", "12 of 12 scenes"},
		OpeningKey{"CtrlFFromEmptySpace", true, Qt::Key_F, Qt::ControlModifier, 0, true, "", "12 of 12 scenes"},
		OpeningKey{"SpaceActsOnTheTile", false, Qt::Key_Space, Qt::NoModifier, 0, false, "", ""},
		OpeningKey{"CtrlLetter", false, Qt::Key_C, Qt::ControlModifier, 0, false, "", ""},
		OpeningKey{"AltLetter", false, Qt::Key_C, Qt::AltModifier, 0, false, "", ""},
		OpeningKey{"EscapeWithNoFilter", false, Qt::Key_Escape, Qt::NoModifier, 0, false, "", ""}),
	[](const ::testing::TestParamInfo<OpeningKey> &info) { return std::string(info.param.name); });

/* ---- The filtered grid ------------------------------------------------------------ */

// The tiles that stay in view keep their pictures: their showing references are never given back.
TEST_F(GridFilter, TypingShowsOnlyTheMatchesInHostOrderAndKeepsTheirPictures)
{
	ASSERT_NO_FATAL_FAILURE(drawPictures());
	ASSERT_TRUE(probe.intersectsView(tileOf("Game Over")));
	ASSERT_EQ(standin::showingCount(scene("Game Over")), 1);
	standin::clearShowingLog();

	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(type("GA"));
	EXPECT_EQ(field->text().toStdString(), "GA");
	EXPECT_EQ(shownScenes(), (Names{"Gameplay", "Game Over"})) << "case-insensitive, in the host's order";
	EXPECT_EQ(status(), "2 of 12 scenes");

	ASSERT_NO_FATAL_FAILURE(type("me o"));
	EXPECT_EQ(shownScenes(), (Names{"Game Over"}));
	EXPECT_EQ(status(), "1 of 12 scenes");

	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Backspace));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Backspace));
	EXPECT_EQ(shownScenes(), (Names{"Gameplay", "Game Over"})) << "the grid widens as the text shortens";
	EXPECT_TRUE(filterOpen());

	EXPECT_FALSE(showingDropped("Game Over")) << "the picture of a tile that stayed in view was started anew";
	EXPECT_EQ(standin::showingCount(scene("Game Over")), 1);
	ASSERT_NO_FATAL_FAILURE(drawPictures());
	EXPECT_EQ(support::pictureColour(probe.grid, tileOf("Game Over")), colourOf("Game Over"));
}

TEST_F(GridFilter, TilesLeftOutRenderNothingAndHoldNoShowingReference)
{
	ASSERT_NO_FATAL_FAILURE(drawPictures());
	ASSERT_EQ(standin::showingCount(scene("Gameplay")), 1) << "in view before the filter";
	ASSERT_TRUE(probe.intersectsView(tileOf("Gameplay")));
	ASSERT_FALSE(probe.intersectsView(tileOf("Ending")));
	ASSERT_EQ(standin::showingCount(scene("Ending")), 0) << "out of view before the filter";

	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(type("in"));
	const Names matches{"Intro", "Chatting", "Interview", "Ending"};
	ASSERT_EQ(shownScenes(), matches);

	std::map<std::string, long> drawn;
	for (int i = 0; i < support::framesToPicture; ++i) {
		standin::renderFrame();
		drawn.clear();
		support::countPicturesDrawn(drawn);
	}
	processEvents();
	for (const std::string &name : startNames) {
		SCOPED_TRACE(name);
		const bool match = std::find(matches.begin(), matches.end(), name) != matches.end();
		EXPECT_EQ(drawn.count(name), match ? 1u : 0u);
		EXPECT_EQ(standin::showingCount(scene(name)), match ? 1 : 0);
		const GridTile tile = tileOf(name);
		EXPECT_EQ(tile.valid(), match);
		if (match) {
			// A tile left out and drawn where it was would cover a match.
			EXPECT_TRUE(probe.intersectsView(tile));
			EXPECT_EQ(support::pictureColour(probe.grid, tile), colourOf(name));
		}
	}

	// Fewer matches: past the last one the grid is empty, no tile is painted there.
	ASSERT_NO_FATAL_FAILURE(type("g"));
	ASSERT_EQ(shownScenes(), (Names{"Chatting", "Ending"}));
	ASSERT_NO_FATAL_FAILURE(drawPictures());
	for (const char *left : {"Intro", "Interview"})
		EXPECT_EQ(standin::showingCount(scene(left)), 0) << left;
	const QRect empty = cellAfter(tileOf("Ending"));
	ASSERT_TRUE(probe.viewport()->rect().contains(empty)) << "the cell after the last match is out of view";
	EXPECT_EQ(paintedTileColours(empty), std::set<std::string>());
	EXPECT_EQ(paintedTileColours(tileOf("Ending").cell).count("Ending"), 1u) << "a tile is painted in its cell";
}

TEST_F(GridFilter, EnterActsOnTheFramedFirstMatch)
{
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(type("ou"));
	ASSERT_EQ(shownScenes(), (Names{"Outro"}));
	EXPECT_TRUE(field->hasFocus());
	EXPECT_TRUE(showsKeyboardFrame(tileOf("Outro"))) << "the frame is on the match while typing";

	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
	EXPECT_EQ(host().programScene(), scene("Outro"));
	EXPECT_TRUE(filterOpen()) << "the field stays for the next scene";

	host().setStudioMode(true);
	processEvents();
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Backspace));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Backspace));
	ASSERT_NO_FATAL_FAILURE(type("cr"));
	ASSERT_EQ(shownScenes(), (Names{"BRB Screen", "Credits"}));
	EXPECT_TRUE(showsKeyboardFrame(tileOf("BRB Screen")));
	EXPECT_FALSE(showsKeyboardFrame(tileOf("Credits")));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Enter, Qt::KeypadModifier));
	EXPECT_EQ(host().previewScene(), scene("BRB Screen"));
	EXPECT_EQ(host().programScene(), scene("Outro")) << "in studio mode, Enter puts the scene on preview";
}

TEST_F(GridFilter, DownEntersTheMatchesWhereTheArrowsMoveOnlyAmongThem)
{
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(type("er"));
	ASSERT_EQ(shownScenes(), (Names{"Game Over", "Interview", "Camera"}));

	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Down));
	EXPECT_EQ(keyboardScene(), "Game Over");
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_End));
	EXPECT_EQ(keyboardScene(), "Camera");
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Left));
	EXPECT_EQ(keyboardScene(), "Interview");
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
	EXPECT_EQ(host().programScene(), scene("Interview"));

	// Typing in the grid goes on with the field's text.
	ASSERT_NO_FATAL_FAILURE(type("v"));
	EXPECT_TRUE(field->hasFocus());
	EXPECT_EQ(field->text().toStdString(), "erv");
	EXPECT_EQ(shownScenes(), (Names{"Interview"}));
}

struct ClosingKey {
	const char *name;
	const char *typed;
	int presses; // of the key
	int key;
	const char *framed; // the first match when the filter closes
};

void PrintTo(const ClosingKey &c, std::ostream *out)
{
	*out << c.name;
}

class FilterClosing : public GridFilter, public ::testing::WithParamInterface<ClosingKey> {};

// Every tile comes back and the keyboard stays in the grid, on the tile that was framed, in view.
TEST_P(FilterClosing, EveryTileComesBackAndTheKeyboardStaysOnTheFramedTile)
{
	const ClosingKey &c = GetParam();
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(type(QString::fromUtf8(c.typed)));
	ASSERT_LT(shownScenes().size(), 12u);
	for (int i = 0; i < c.presses; ++i) {
		EXPECT_TRUE(filterOpen()) << "before press " << i + 1;
		ASSERT_NO_FATAL_FAILURE(press(c.key));
	}
	EXPECT_FALSE(filterOpen());
	EXPECT_TRUE(field->text().isEmpty()) << "cleared for the next time";
	EXPECT_EQ(shownScenes(), startNames);
	EXPECT_EQ(status(), "<hidden>");
	EXPECT_EQ(keyboardScene(), c.framed);
	EXPECT_TRUE(probe.viewport()->rect().contains(tileOf(c.framed).tile)) << "wholly in view";
	EXPECT_TRUE(showsKeyboardFrame(tileOf(c.framed)));
}

INSTANTIATE_TEST_SUITE_P(Keys, FilterClosing,
			 ::testing::Values(ClosingKey{"Escape", "dit", 1, Qt::Key_Escape, "Credits"},
					   // Two to empty the field, one on the empty field.
					   ClosingKey{"BackspaceOnTheEmptyField", "tr", 3, Qt::Key_Backspace, "Intro"}),
			 [](const ::testing::TestParamInfo<ClosingKey> &info) { return std::string(info.param.name); });

// The keyboard left the field for the grid while the filter stays open: a
// right-click on a tile (the grid takes the keyboard on any button's press,
// and the panel's menu opens and is dismissed) or a click on the grid's empty
// space. Escape there closes the filter too, and every tile comes back; the
// keyboard stays on the tile it was on.
struct KeyboardToGrid {
	const char *name;
	bool rightClickOnATile;
};

void PrintTo(const KeyboardToGrid &c, std::ostream *out)
{
	*out << c.name;
}

class FilterEscapeFromGrid : public GridFilter, public ::testing::WithParamInterface<KeyboardToGrid> {};

TEST_P(FilterEscapeFromGrid, EscapeClosesTheFilterWhereverTheKeyboardIsInTheGrid)
{
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(type("in"));
	ASSERT_TRUE(filterOpen());
	ASSERT_LT(shownScenes().size(), 12u);
	if (GetParam().rightClickOnATile) {
		PopupWatcher watcher([](QMenu *menu) { PopupWatcher::dismiss(menu); });
		rightClickThroughWindowSystem(probe.viewport(), probe.tiles().front().centre());
		processEvents();
		ASSERT_EQ(watcher.menusOpened(), 1);
		// As a window manager does once the menu is gone, the main window is active again.
		ASSERT_NO_FATAL_FAILURE(activateMainWindow());
	} else {
		ASSERT_NO_FATAL_FAILURE(clickEmptyGridSpace());
	}
	ASSERT_FALSE(field->hasFocus()) << "the keyboard stayed in the field";
	ASSERT_TRUE(probe.grid->hasFocus());
	ASSERT_TRUE(filterOpen());
	const std::string keyboardWasOn = keyboardScene();
	ASSERT_NE(keyboardWasOn, "<none>");

	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
	EXPECT_FALSE(filterOpen());
	EXPECT_TRUE(field->text().isEmpty());
	EXPECT_EQ(shownScenes(), startNames);
	EXPECT_EQ(status(), "<hidden>");
	// The tiles come back around the keyboard's: it stays where it was.
	EXPECT_EQ(keyboardScene(), keyboardWasOn);
}

INSTANTIATE_TEST_SUITE_P(Ways, FilterEscapeFromGrid,
			 ::testing::Values(KeyboardToGrid{"RightClickOnATile", true},
					   KeyboardToGrid{"ClickOnEmptyGridSpace", false}),
			 [](const ::testing::TestParamInfo<KeyboardToGrid> &info) {
				 return std::string(info.param.name);
			 });

TEST_F(GridFilter, NothingFoundSaysSoAndEnterDoesNothing)
{
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(type("zq"));
	EXPECT_TRUE(shownScenes().empty());
	EXPECT_EQ(status(), "No scene name contains \xe2\x80\x9czq\xe2\x80\x9d.");
	for (const std::string &name : startNames)
		EXPECT_EQ(standin::showingCount(scene(name)), 0) << name;

	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
	EXPECT_EQ(host().programScene(), scene("Intro"));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
	EXPECT_EQ(shownScenes(), startNames);
	EXPECT_TRUE(probe.grid->hasFocus()) << "no tile was framed: the keyboard stays in the grid";
}

/* ---- The host's events while filtered ------------------------------------------------ */

TEST_F(GridFilter, RenamesAdditionsRemovalsAndMarksFollowTheFilter)
{
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(type("game"));
	ASSERT_EQ(shownScenes(), (Names{"Gameplay", "Game Over"}));

	host().renameScene(scene("Break"), "Game Break");
	processEvents();
	EXPECT_EQ(shownScenes(), (Names{"Gameplay", "Game Over", "Game Break"})) << "starts matching: appears";
	host().renameScene(scene("Gameplay"), "Playing");
	processEvents();
	EXPECT_EQ(shownScenes(), (Names{"Game Over", "Game Break"})) << "stops matching: leaves";
	EXPECT_EQ(status(), "2 of 12 scenes");
	ASSERT_NO_FATAL_FAILURE(drawPictures());
	ASSERT_EQ(standin::showingCount(scene("Game Break")), 1);
	EXPECT_EQ(support::pictureColour(probe.grid, tileOf("Game Break")), colourOf("Break"));

	standin::clearShowingLog();
	host().addScene("Endgame");
	host().addScene("Lobby");
	processEvents();
	EXPECT_EQ(shownScenes(), (Names{"Game Over", "Game Break", "Endgame"}));
	EXPECT_EQ(status(), "3 of 14 scenes");
	host().removeScene(scene("Game Over"));
	processEvents();
	EXPECT_EQ(shownScenes(), (Names{"Game Break", "Endgame"}));
	EXPECT_FALSE(showingDropped("Game Break")) << "the picture of a tile that stayed in view was started anew";
	EXPECT_EQ(standin::showingCount(scene("Game Over")), 0);

	host().setProgramScene(scene("Endgame"));
	processEvents();
	EXPECT_EQ(support::frameColour(probe.grid, tileOf("Endgame")) | 0xff000000u, QColor("#e55353").rgb())
		<< "the program's red frame";
	EXPECT_EQ(support::spokenName(probe.grid, tileOf("Endgame")).toStdString(), "Endgame, program");
	EXPECT_EQ(support::frameColour(probe.grid, tileOf("Game Break")) | 0xff000000u, QColor("#737780").rgb());
	EXPECT_TRUE(showsKeyboardFrame(tileOf("Game Break"))) << "the frame follows the first match";
	EXPECT_FALSE(showsKeyboardFrame(tileOf("Endgame")));
}

TEST_F(GridFilter, TheKeyboardsTileRenamedOutOfTheFilterHandsTheKeyboardOn)
{
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	ASSERT_NO_FATAL_FAILURE(type("o"));
	ASSERT_EQ(shownScenes(), (Names{"Intro", "Game Over", "Outro", "Sponsor"}));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Down));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_End));
	ASSERT_EQ(keyboardScene(), "Sponsor");

	// The new name has no "o", so the tile holding the keyboard drops out while three others still
	// match.
	host().renameScene(scene("Sponsor"), "Ads");
	processEvents();
	EXPECT_EQ(keyboardScene(), "Intro") << "the first match, still in the grid";

	// The last match leaves: the keyboard goes back to the field.
	ASSERT_NO_FATAL_FAILURE(type("u"));
	ASSERT_EQ(shownScenes(), (Names{"Outro"}));
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Down));
	ASSERT_EQ(keyboardScene(), "Outro");
	// "Closing" has an "o" but not "ou", so nothing matches any more and no tile is left to take
	// the keyboard.
	host().renameScene(scene("Outro"), "Closing");
	processEvents();
	EXPECT_TRUE(shownScenes().empty());
	EXPECT_TRUE(field->hasFocus());
}

/* ---- What ends the filter ---------------------------------------------------------------- */

TEST_F(GridFilter, LeavingTheViewChangingModeOrCollectionClosesTheFilter)
{
	struct Exit {
		const char *name;
		std::function<void()> leave;
		std::function<void()> comeBack;
	};
	QAction *listView = nullptr;
	for (QAction *action : host().viewModeMenu()->actions())
		if (action->objectName() == QLatin1String("actionSceneListMode"))
			listView = action;
	ASSERT_NE(listView, nullptr);

	const Exit exits[] = {
		{"host's list view", [&] { listView->trigger(); }, [&] { showLivePreview(); }},
		{"single-preview mode", [&] { UserActions::chooseItem(probe.modeCombo, 1); },
		 [&] { UserActions::chooseItem(probe.modeCombo, 0); }},
		{"another collection", [&] { host().switchCollection("Second"); },
		 [&] { host().switchCollection("Untitled"); }},
	};
	for (const Exit &exit : exits) {
		SCOPED_TRACE(exit.name);
		ASSERT_NO_FATAL_FAILURE(clickEmptyGridSpace());
		ASSERT_NO_FATAL_FAILURE(type("cam"));
		ASSERT_TRUE(filterOpen());
		ASSERT_EQ(shownScenes(), (Names{"Camera"}));

		exit.leave();
		processEvents();
		EXPECT_FALSE(filterOpen());
		exit.comeBack();
		processEvents();
		ASSERT_TRUE(probe.grid->isVisible());
		EXPECT_FALSE(filterOpen());
		EXPECT_TRUE(field->text().isEmpty());
		EXPECT_EQ(shownScenes(), startNames);
		EXPECT_EQ(status(), "<hidden>");
	}
}

} // namespace
