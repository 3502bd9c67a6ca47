// A tile's own menu through the real module, as a user opens it (a right-click
// on the tile, the menu key, Shift+F10): each entry reaches the host through
// its frontend calls or the scene's own settings; renaming follows the host's
// rules; hidden scenes and the click choices. Nothing here switches a scene
// the user did not switch.
#include "DockHostTest.hpp"
#include "PopupWatcher.hpp"

#include <standin/ObsStandin.hpp>

#include <obs.hpp>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <util/config-file.h>

#include <algorithm>
#include <functional>

namespace {

using Names = std::vector<std::string>;

// A null source reads as "(none)", so a test can compare the preview scene outside studio mode
// like any other name. The pointer is only borrowed; nothing is released here.
std::string nameOf(obs_source_t *source)
{
	return source ? obs_source_get_name(source) : "(none)";
}

// Counts one kind of event in the whole list, so a test that wants only its own events clears the
// host's record first.
int countEvents(const std::vector<obs_frontend_event> &events, obs_frontend_event which)
{
	return static_cast<int>(std::count(events.begin(), events.end(), which));
}

bool privateMultiview(obs_source_t *scene)
{
	// The settings come with a reference of their own, which the auto-release holder drops when
	// the function returns.
	OBSDataAutoRelease settings = obs_source_get_private_settings(scene);
	// A default answers only where no value is stored, so a scene whose setting was never touched
	// reads as shown, while a stored false still reads as false.
	obs_data_set_default_bool(settings, "show_in_multiview", true);
	return obs_data_get_bool(settings, "show_in_multiview");
}

// Closes the next message box that opens, keeping its text.
class MessageBoxWatcher {
public:
	MessageBoxWatcher()
	{
		timer.setInterval(5);
		// Polling works even while a box runs its own event loop and holds the test inside the
		// call that opened it: the timer still fires in that loop and accepts the box. It goes on
		// after the first one, so a test that meets two boxes finds two texts.
		QObject::connect(&timer, &QTimer::timeout, [this] {
			auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
			if (!box || !box->isVisible())
				return;
			// The text is copied before the box is accepted, since closing may be the end of the
			// box.
			texts.push_back(box->text());
			box->accept();
		});
		timer.start();
	}
	QStringList texts;

private:
	// Declared after the texts, so it is destroyed before them and no timeout can reach a list
	// that is already gone.
	QTimer timer;
};

class TileMenus : public DockHostTest {
protected:
	// Set in the constructor because GoogleTest builds the fixture before it calls SetUp, so the
	// names are in place when the base class's SetUp runs.
	TileMenus() { startScenes = {"Scene 1", "Scene 2", "Scene 3", "Scene 4"}; }

	void SetUp() override
	{
		// A fatal failure inside a called function returns only from that function. The wrapper
		// makes this one return as well, so later steps do not run on a half-built dock; the tests
		// wrap their helpers for the same reason.
		ASSERT_NO_FATAL_FAILURE(DockHostTest::SetUp());
		ASSERT_NO_FATAL_FAILURE(showLivePreview());
		ASSERT_NO_FATAL_FAILURE(activateMainWindow());
	}

	// A snapshot of what is on air, compared as a whole before and after an action. The count of
	// switching calls catches what the names cannot: going from Scene 1 to Scene 3 and back leaves
	// the names equal but adds two calls.
	struct OnAir {
		std::string program, preview, listCurrent;
		int switches;
		bool operator==(const OnAir &other) const
		{
			return program == other.program && preview == other.preview &&
			       listCurrent == other.listCurrent && switches == other.switches;
		}
	};
	OnAir onAir()
	{
		QListWidget *list = host().sceneList();
		// A missing list and a list without a current item both read as "(none)", so taking the
		// snapshot never follows a null pointer.
		return {nameOf(host().programScene()), nameOf(host().previewScene()),
			list && list->currentItem() ? list->currentItem()->text().toStdString() : "(none)",
			host().frontendCalls("obs_frontend_set_current_scene") +
				host().frontendCalls("obs_frontend_set_current_preview_scene")};
	}

	// Events are processed before returning, so that updates the mode change has queued are done
	// when the caller looks or clicks.
	void setStudioMode(bool on)
	{
		host().setStudioMode(on);
		processEvents();
	}
	// A hidden label gives an empty string whatever text it still holds, so comparing with
	// QString() checks that no status is shown.
	QString status() const { return probe.statusLabel->isVisible() ? probe.statusLabel->text() : QString(); }

	// The module's saved object, as the host last wrote it into the collection.
	QJsonObject savedState()
	{
		// Text that is empty or no valid JSON parses to a null document, whose object is empty.
		// Callers then find no keys instead of having to handle an error.
		return QJsonDocument::fromJson(
			       QByteArray::fromStdString(host().savedModuleData(host().currentCollection(), "vantelo")))
			.object();
	}
	QStringList savedHidden()
	{
		// Each item of the array is an object with a "uuid" key. The order is kept, and an item
		// without the key would appear as an empty string, not be skipped.
		QStringList uuids;
		for (const QJsonValue &item : savedState().value("hidden_scenes").toArray())
			uuids << item.toObject().value("uuid").toString();
		return uuids;
	}
	void restartKeepingState()
	{
		// Nothing of the module's saved yet reads back as an empty object.
		const std::string saved = host().savedModuleData(host().currentCollection(), "vantelo");
		ASSERT_NO_FATAL_FAILURE(restartWithSavedState(saved.empty() ? "{}" : saved));
		// The dock may already be visible after the restart, and it is opened only if it is not,
		// so both cases end with a dock that can be clicked.
		if (!probe.dock->isVisible()) {
			ASSERT_NO_FATAL_FAILURE(showLivePreview());
		}
		processEvents();
	}

	// The tile menu's entry of this object name, as the menu shows it now, for a look without choosing.
	struct Entry {
		// These defaults are also the answer when no action has the name asked for: found stays
		// false, and so do the other two.
		bool found = false, enabled = false, checked = false;
	};
	Entry lookAtEntry(const QString &scene, const char *objectName)
	{
		Entry entry;
		// The watcher has to exist before the click, as the menu may hold the test in its own
		// event loop until it closes. The callback fills the entry while the menu is open and then
		// dismisses it, so nothing is chosen.
		PopupWatcher watcher([&](QMenu *menu) {
			for (QAction *action : menu->actions())
				if (action->objectName() == QLatin1String(objectName))
					entry = {true, action->isEnabled(), action->isChecked()};
			PopupWatcher::dismiss(menu);
		});
		rightClickThroughWindowSystem(probe.viewport(), probe.tile(scene).centre());
		processEvents();
		// If no menu opened, the callback never ran and the entry still has its defaults; this
		// check is what reports that.
		EXPECT_EQ(watcher.menusOpened(), 1);
		return entry;
	}

	QLineEdit *renameField() const
	{
		auto *field = probe.grid->findChild<QLineEdit *>(QStringLiteral("vanteloRenameField"));
		// A hidden field counts as none, so an editor that is closed but not yet deleted is not
		// taken for an open one.
		return field && field->isVisible() ? field : nullptr;
	}
	// Rename from the tile's menu: the editor opens on the name, the user types and presses `key`.
	void renameFromMenu(const QString &scene, const QString &typed, int key = Qt::Key_Return)
	{
		// Returns the entries the menu offered. The tests take an empty list as a choice that did
		// not happen.
		ASSERT_FALSE(chooseFromTileMenu(scene, {QStringLiteral("vanteloRename")}).isEmpty());
		// The editor may open only after the menu has closed and the event loop has run, hence a
		// wait of up to two seconds instead of a single look.
		ASSERT_TRUE(QTest::qWaitFor([&] { return renameField() != nullptr; }, 2000)) << "no editor opened";
		QLineEdit *field = renameField();
		EXPECT_EQ(field->text(), scene);
		EXPECT_TRUE(field->hasFocus()) << "the editor does not have the keyboard";
		// A widget's geometry is in its parent's coordinates and the tile's rectangle in the
		// viewport's, so the comparison needs the field to be a direct child of the viewport.
		EXPECT_TRUE(probe.tile(scene).tile.contains(field->geometry())) << "the editor is not on the tile";
		// With everything selected the first key replaces the old name; otherwise the typed text
		// would be added to it.
		field->selectAll();
		QTest::keyClicks(field, typed);
		QTest::keyClick(field, static_cast<Qt::Key>(key));
		processEvents();
	}
};

/* ---- The menu and what it offers ------------------------------------------------ */

class TileMenuEntries : public TileMenus, public ::testing::WithParamInterface<bool> {};

// The scene's entries, then the panel's; opening and closing the menu changes
// neither program, preview nor the host list's selection.
TEST_P(TileMenuEntries, OfferTheScenesEntriesThenThePanelsAndChangeNothing)
{
	const bool studio = GetParam();
	setStudioMode(studio);
	const OnAir before = onAir();
	// Cleared after the mode change, so that events sent by entering studio mode do not count
	// against the menu.
	host().clearEventsSent();

	// The list is compared entry by entry, with "-" for a separator: 19 items outside studio mode
	// and 20 in it, where the transition entry joins the first group. A new menu entry has to be
	// added here in its place.
	QStringList expected = {"vanteloSwitchTo"};
	if (studio)
		expected << "vanteloTransitionToProgram";
	expected << "-"
		 << "vanteloProjector"
		 << "vanteloScreenshot"
		 << "vanteloFilters"
		 << "-"
		 << "vanteloRename"
		 << "vanteloShowInMultiview"
		 << "vanteloHideScene"
		 << "-"
		 << "actionSceneListMode"
		 << "actionSceneGridMode"
		 << "vanteloLivePreviewMode"
		 << "-"
		 << "vanteloTileSize"
		 << "vanteloRefresh"
		 << "vanteloShowHidden"
		 << "vanteloOnlyMultiview"
		 << "vanteloClick";
	EXPECT_EQ(chooseFromTileMenu(QStringLiteral("Scene 3"), {}), expected);
	// The path stops at the submenu, so it is opened but nothing in it is chosen. The menu must
	// offer as many entries as before, and no projector may have opened by the end.
	EXPECT_EQ(chooseFromTileMenu(QStringLiteral("Scene 3"), {QStringLiteral("vanteloProjector")}).size(),
		  expected.size());

	EXPECT_EQ(onAir(), before);
	EXPECT_EQ(countEvents(host().eventsSent(), OBS_FRONTEND_EVENT_SCENE_CHANGED), 0);
	EXPECT_EQ(countEvents(host().eventsSent(), OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED), 0);
	EXPECT_TRUE(host().projectorsOpened().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, TileMenuEntries, ::testing::Bool(),
			 [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Studio" : "Program"; });

// One entry chosen from Scene 3's menu and the state expected afterwards. The scene names are
// compared through nameOf, so "(none)" stands for no preview scene.
struct ActionCase {
	const char *name;
	bool studio;
	QStringList path;
	const char *program; // after the entry was chosen
	const char *preview;
	// May be null, which makes an empty function that the test skips. It returns void because
	// GoogleTest's ASSERT macros need that in the function that uses them.
	std::function<void(standin::Host &)> check;
};

class TileMenuActions : public TileMenus, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(TileMenuActions, ActOnTheirSceneThroughTheHost)
{
	const ActionCase &c = GetParam();
	setStudioMode(c.studio);
	ASSERT_FALSE(chooseFromTileMenu(QStringLiteral("Scene 3"), c.path).isEmpty());
	processEvents();
	EXPECT_EQ(nameOf(host().programScene()), c.program);
	EXPECT_EQ(nameOf(host().previewScene()), c.preview);
	if (c.check)
		c.check(host());
}

// Program starts on Scene 1, and in studio mode so does the preview. The same entry,
// vanteloSwitchTo, therefore changes program in the first row and only the preview in the second,
// while the projector, screenshot and filter rows leave both where they were.
const ActionCase actionCases[] = {
	{"SwitchTo", false, {"vanteloSwitchTo"}, "Scene 3", "(none)", nullptr},
	{"SetAsPreview", true, {"vanteloSwitchTo"}, "Scene 1", "Scene 3", nullptr},
	{"TransitionToProgram", true, {"vanteloTransitionToProgram"}, "Scene 3", "Scene 1", nullptr},
	{"WindowedProjector",
	 false,
	 {"vanteloProjector", "vanteloProjectorWindow"},
	 "Scene 1",
	 "(none)",
	 [](standin::Host &host) {
		 // Stops the check before the first element of an empty list is read.
		 ASSERT_EQ(host.projectorsOpened().size(), 1u);
		 EXPECT_EQ(host.projectorsOpened()[0].type, "Scene");
		 // The windowed projector is asked for with monitor -1, the full-screen one below with the
		 // index of a monitor, here 0.
		 EXPECT_EQ(host.projectorsOpened()[0].monitor, -1);
		 EXPECT_EQ(host.projectorsOpened()[0].name, "Scene 3");
	 }},
	{"FullScreenProjector",
	 true,
	 {"vanteloProjector", "vanteloProjectorMonitor"},
	 "Scene 1",
	 "Scene 1",
	 [](standin::Host &host) {
		 ASSERT_EQ(host.projectorsOpened().size(), 1u);
		 EXPECT_EQ(host.projectorsOpened()[0].monitor, 0);
		 EXPECT_EQ(host.projectorsOpened()[0].name, "Scene 3");
	 }},
	{"Screenshot",
	 false,
	 {"vanteloScreenshot"},
	 "Scene 1",
	 "(none)",
	 [](standin::Host &host) { EXPECT_EQ(host.screenshotsTaken(), (Names{"Scene 3"})); }},
	{"Filters",
	 true,
	 {"vanteloFilters"},
	 "Scene 1",
	 "Scene 1",
	 [](standin::Host &host) { EXPECT_EQ(host.filtersOpened(), (Names{"Scene 3"})); }},
};

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Entries, TileMenuActions, ::testing::ValuesIn(actionCases),
			 [](const ::testing::TestParamInfo<ActionCase> &info) { return std::string(info.param.name); });

// The keyboard's tile's menu, from the menu key and from Shift+F10.
TEST_F(TileMenus, MenuKeyAndShiftF10OpenTheKeyboardTilesMenu)
{
	ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
	// Tabbing in lands on Scene 1, the program scene, so one step right makes the keyboard's scene
	// differ from the one on air. A menu that opened for the program scene would then be noticed.
	press(Qt::Key_Right);
	ASSERT_EQ(keyboardScene(), "Scene 2");
	const OnAir before = onAir();
	// The key press is passed as a function, so that walkMenu decides when the menu opens and can
	// be ready for it.
	ASSERT_FALSE(walkMenu([&] { press(Qt::Key_Menu); }, {QStringLiteral("vanteloScreenshot")}).isEmpty());
	// Moving on to Scene 3 gives the second key a scene of its own, so the two results below
	// cannot be confused.
	press(Qt::Key_Right);
	ASSERT_FALSE(
		walkMenu([&] { press(Qt::Key_F10, Qt::ShiftModifier); }, {QStringLiteral("vanteloFilters")}).isEmpty());
	EXPECT_EQ(host().screenshotsTaken(), (Names{"Scene 2"}));
	EXPECT_EQ(host().filtersOpened(), (Names{"Scene 3"}));
	EXPECT_EQ(onAir(), before);
}

// A right-click between the tiles is on no tile: the panel's own menu.
TEST_F(TileMenus, ARightClickBesideTheTilesGivesThePanelsMenu)
{
	const GridTile first = probe.tile(QStringLiteral("Scene 1"));
	// A tile's cell is larger than the tile, and one pixel in from the cell's corner should lie in
	// the space around it. The assertion below stops the test if the geometry ever changes that.
	const QPoint gap(first.cell.left() + 1, first.cell.top() + 1);
	ASSERT_FALSE(first.tile.contains(gap));
	const QStringList offered = walkMenu([&] { rightClickThroughWindowSystem(probe.viewport(), gap); },
					     {QStringLiteral("vanteloRefresh")});
	ASSERT_FALSE(offered.isEmpty());
	// The first entry tells the menus apart: a tile's menu starts with vanteloSwitchTo.
	EXPECT_EQ(offered.front(), QStringLiteral("actionSceneListMode"));
}

/* ---- Renaming ----------------------------------------------------------------------- */

// The editor on the tile's name; the new name reaches the host's list, its
// scene and its saved collection, and the tile.
TEST_F(TileMenus, RenameReachesTheHostsListAndSavedCollection)
{
	const OnAir before = onAir();
	MessageBoxWatcher boxes;
	// The spaces around the name must be trimmed: "  Interview " has to arrive as "Interview" in
	// the list, the tile and the file.
	ASSERT_NO_FATAL_FAILURE(renameFromMenu(QStringLiteral("Scene 2"), QStringLiteral("  Interview ")));
	EXPECT_TRUE(boxes.texts.isEmpty());
	EXPECT_EQ(renameField(), nullptr) << "the editor stays open";
	EXPECT_EQ(host().sceneList()->item(1)->text(), QStringLiteral("Interview"));
	EXPECT_EQ(probe.names(), (Names{"Scene 1", "Interview", "Scene 3", "Scene 4"}));
	QFile saved(QString::fromStdString(host().collectionFile(host().currentCollection())));
	ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
	// The quotes are part of the search, so a name saved with its spaces would not match.
	EXPECT_TRUE(saved.readAll().contains("\"Interview\"")) << "the new name is not in the saved collection";
	EXPECT_EQ(onAir(), before);
}

struct RefusedName {
	const char *name;
	const char *typed;
	int key;
	const char *message; // the message shown, or none
};

class TileRenameRefused : public TileMenus, public ::testing::WithParamInterface<RefusedName> {};

// The host's rules: no empty name, no name of another source; the same name
// or Escape change nothing; the old name stays.
TEST_P(TileRenameRefused, KeepsTheOldName)
{
	const RefusedName &c = GetParam();
	// The source is held from before the attempt, so its name is read from the scene itself and
	// not found again by the name under test.
	obs_source_t *renamed = scene("Scene 2");
	MessageBoxWatcher boxes;
	ASSERT_NO_FATAL_FAILURE(renameFromMenu(QStringLiteral("Scene 2"), QString::fromUtf8(c.typed), c.key));
	processEvents();
	EXPECT_EQ(nameOf(renamed), "Scene 2");
	EXPECT_EQ(host().sceneList()->item(1)->text(), QStringLiteral("Scene 2"));
	EXPECT_EQ(probe.names(), (Names{"Scene 1", "Scene 2", "Scene 3", "Scene 4"}));
	// The whole list is compared, so exactly one box with this text must have opened. A null
	// message means none at all.
	if (c.message)
		EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(c.message)});
	else
		EXPECT_TRUE(boxes.texts.isEmpty());
}

// Names are judged after trimming: three spaces count as empty, and " Scene 2 " is the scene's own
// name, which must not be reported as taken. Escape drops a name that would have been accepted.
const RefusedName refusedNames[] = {
	{"Empty", "   ", Qt::Key_Return, "A scene needs a name. The old name is kept."},
	{"TakenByAScene", "Scene 3", Qt::Key_Return, "Another source already has this name. The old name is kept."},
	{"Unchanged", " Scene 2 ", Qt::Key_Return, nullptr},
	{"Escape", "Other", Qt::Key_Escape, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Names, TileRenameRefused, ::testing::ValuesIn(refusedNames),
			 [](const ::testing::TestParamInfo<RefusedName> &info) {
				 return std::string(info.param.name);
			 });

/* ---- Show in Multiview -------------------------------------------------------------- */

// Checked from the scene's own setting; the host's Multiview follows at once,
// the host saves, and the choice is there after a restart.
TEST_F(TileMenus, ShowInMultiviewIsTheScenesOwnSettingAndTheMultiviewFollows)
{
	const OnAir before = onAir();
	EXPECT_TRUE(lookAtEntry(QStringLiteral("Scene 2"), "vanteloShowInMultiview").checked);
	// The counters may already have moved during start-up, so they are noted here and the test
	// asks for exactly one more of each.
	const int refreshes = host().multiviewRefreshes();
	const int saves = host().saveRequests();

	ASSERT_FALSE(
		chooseFromTileMenu(QStringLiteral("Scene 2"), {QStringLiteral("vanteloShowInMultiview")}).isEmpty());
	EXPECT_FALSE(privateMultiview(scene("Scene 2")));
	EXPECT_EQ(host().multiviewRefreshes(), refreshes + 1);
	EXPECT_EQ(host().multiviewScenes(), (Names{"Scene 1", "Scene 3", "Scene 4"}));
	EXPECT_EQ(host().saveRequests(), saves + 1);
	EXPECT_FALSE(lookAtEntry(QStringLiteral("Scene 2"), "vanteloShowInMultiview").checked);
	EXPECT_EQ(probe.names(), (Names{"Scene 1", "Scene 2", "Scene 3", "Scene 4"})) << "the panel hid it";
	EXPECT_EQ(onAir(), before);

	ASSERT_NO_FATAL_FAILURE(restartKeepingState());
	EXPECT_FALSE(privateMultiview(scene("Scene 2")));
	EXPECT_EQ(host().multiviewScenes(), (Names{"Scene 1", "Scene 3", "Scene 4"}));
	EXPECT_FALSE(lookAtEntry(QStringLiteral("Scene 2"), "vanteloShowInMultiview").checked);

	// The same entry switches the setting back, and the scene returns to its old place in the
	// Multiview, not to its end.
	ASSERT_FALSE(
		chooseFromTileMenu(QStringLiteral("Scene 2"), {QStringLiteral("vanteloShowInMultiview")}).isEmpty());
	EXPECT_TRUE(privateMultiview(scene("Scene 2")));
	EXPECT_EQ(host().multiviewScenes(), (Names{"Scene 1", "Scene 2", "Scene 3", "Scene 4"}));
}

/* ---- Hidden scenes -------------------------------------------------------------------- */

// Hidden: no tile, counted in the status line, saved by UUID with the
// collection, hidden after a restart; the fixed-scene box still offers it.
TEST_F(TileMenus, AHiddenSceneHasNoTileAndStaysHiddenAfterARestart)
{
	const OnAir before = onAir();
	const int saves = host().saveRequests();
	ASSERT_FALSE(chooseFromTileMenu(QStringLiteral("Scene 2"), {QStringLiteral("vanteloHideScene")}).isEmpty());
	EXPECT_EQ(probe.names(), (Names{"Scene 1", "Scene 3", "Scene 4"}));
	// The total includes the hidden scene: three tiles are shown, and the line says four scenes.
	EXPECT_EQ(status(), QStringLiteral("4 scenes, 1 hidden"));
	EXPECT_EQ(host().saveRequests(), saves + 1);
	EXPECT_EQ(savedHidden(), QStringList{uuidOf(scene("Scene 2"))});
	// Draws a frame first, so that the pictures looked at come from after the scene was hidden.
	standin::renderFrame();
	for (const standin::DrawRecord &picture : standin::offscreenPictures(true))
		EXPECT_NE(picture.sourceName, "Scene 2") << "the hidden scene is still drawn";
	EXPECT_EQ(onAir(), before);

	ASSERT_NO_FATAL_FAILURE(restartKeepingState());
	EXPECT_EQ(probe.names(), (Names{"Scene 1", "Scene 3", "Scene 4"}));
	// The mode is looked up by its data, so neither the order nor the wording of the box's items
	// matters.
	UserActions::chooseItem(probe.modeCombo, probe.modeCombo->findData(FixedScene));
	processEvents();
	EXPECT_EQ(probe.fixedCombo->count(), 4) << "the fixed-scene box leaves out the hidden scene";
}

// On request hidden scenes show, dimmed and marked, and can be unhidden there.
TEST_F(TileMenus, ShowHiddenScenesShowsThemDimmedToBeUnhidden)
{
	// The order matters: a frame is rendered, the events let the view repaint with it, and only
	// then is the colour read from the tile.
	const auto pictureOf = [&](const char *name) {
		standin::renderFrame();
		processEvents();
		return support::pictureColour(probe.grid, probe.tile(QLatin1String(name)));
	};
	// Taken before the scene is hidden, as the measure both for the dimmed picture and for the
	// restored one.
	const QRgb full = pictureOf("Scene 2");
	ASSERT_FALSE(chooseFromTileMenu(QStringLiteral("Scene 2"), {QStringLiteral("vanteloHideScene")}).isEmpty());
	ASSERT_FALSE(chooseFromPanelMenu({QStringLiteral("vanteloShowHidden")}).isEmpty());
	EXPECT_TRUE(config_get_bool(host().userConfig(), "Vantelo", "ShowHiddenScenes"));
	ASSERT_EQ(probe.names(), (Names{"Scene 1", "Scene 2", "Scene 3", "Scene 4"}));
	EXPECT_EQ(support::spokenName(probe.grid, probe.tile(QStringLiteral("Scene 2"))),
		  QStringLiteral("Scene 2, hidden"));
	const QRgb dimmed = pictureOf("Scene 2");
	// The largest change in any one channel. From (200, 100, 50) to (120, 80, 50) the differences
	// are 80, 20 and 0, so the change is 80 and passes the limit of 40.
	const int change = std::max({std::abs(qRed(dimmed) - qRed(full)), std::abs(qGreen(dimmed) - qGreen(full)),
				     std::abs(qBlue(dimmed) - qBlue(full))});
	EXPECT_GT(change, 40) << "the hidden tile is not dimmed";
	// The scene still counts as hidden although its tile is on view.
	EXPECT_EQ(status(), QStringLiteral("4 scenes, 1 hidden"));
	EXPECT_TRUE(lookAtEntry(QStringLiteral("Scene 2"), "vanteloHideScene").checked);

	ASSERT_FALSE(chooseFromTileMenu(QStringLiteral("Scene 2"), {QStringLiteral("vanteloHideScene")}).isEmpty());
	EXPECT_EQ(support::spokenName(probe.grid, probe.tile(QStringLiteral("Scene 2"))), QStringLiteral("Scene 2"));
	EXPECT_EQ(pictureOf("Scene 2"), full);
	EXPECT_EQ(status(), QString());
	EXPECT_TRUE(savedHidden().isEmpty());
}

// A scene on program or preview shows, marked, while it is there.
TEST_F(TileMenus, ASceneOnProgramOrPreviewIsNeverHiddenFromView)
{
	ASSERT_FALSE(chooseFromTileMenu(QStringLiteral("Scene 1"), {QStringLiteral("vanteloHideScene")}).isEmpty());
	EXPECT_EQ(probe.names(), (Names{"Scene 1", "Scene 2", "Scene 3", "Scene 4"}));
	EXPECT_EQ(support::spokenName(probe.grid, probe.tile(QStringLiteral("Scene 1"))),
		  QStringLiteral("Scene 1, program, hidden"));
	EXPECT_EQ(nameOf(host().programScene()), "Scene 1");
	// Hiding was remembered while Scene 1 was on program, so its tile goes as soon as another
	// scene takes over, with no further choice by the user.
	host().setProgramScene(scene("Scene 3"));
	processEvents();
	EXPECT_EQ(probe.names(), (Names{"Scene 2", "Scene 3", "Scene 4"}));

	setStudioMode(true);
	ASSERT_FALSE(chooseFromTileMenu(QStringLiteral("Scene 4"), {QStringLiteral("vanteloHideScene")}).isEmpty());
	host().setPreviewScene(scene("Scene 4"));
	processEvents();
	EXPECT_EQ(probe.names(), (Names{"Scene 2", "Scene 3", "Scene 4"}));
	host().setPreviewScene(scene("Scene 2"));
	processEvents();
	// Both hidden scenes are now off air. Scene 3 stays on program and Scene 2 is the preview,
	// neither of them hidden.
	EXPECT_EQ(probe.names(), (Names{"Scene 2", "Scene 3"}));
	EXPECT_EQ(status(), QStringLiteral("4 scenes, 2 hidden"));
}

// What the host keeps out of its Multiview is hidden too, on request.
TEST_F(TileMenus, OnlyScenesShownInMultiviewHidesTheOthers)
{
	ASSERT_FALSE(
		chooseFromTileMenu(QStringLiteral("Scene 3"), {QStringLiteral("vanteloShowInMultiview")}).isEmpty());
	// Leaving the Multiview does not by itself remove a tile; that takes the panel's own option,
	// chosen next.
	EXPECT_EQ(probe.names(), (Names{"Scene 1", "Scene 2", "Scene 3", "Scene 4"}));
	ASSERT_FALSE(chooseFromPanelMenu({QStringLiteral("vanteloOnlyMultiview")}).isEmpty());
	EXPECT_TRUE(config_get_bool(host().userConfig(), "Vantelo", "OnlyMultiviewScenes"));
	EXPECT_EQ(probe.names(), (Names{"Scene 1", "Scene 2", "Scene 4"}));
	EXPECT_EQ(status(), QStringLiteral("4 scenes, 1 hidden"));
	// With the option already on, a later change of a scene's setting must take its tile away at
	// once.
	ASSERT_FALSE(
		chooseFromTileMenu(QStringLiteral("Scene 4"), {QStringLiteral("vanteloShowInMultiview")}).isEmpty());
	EXPECT_EQ(probe.names(), (Names{"Scene 1", "Scene 2"}));
	EXPECT_TRUE(savedHidden().isEmpty()) << "the Multiview's choice is not the panel's";
}

/* ---- Click behaviour ------------------------------------------------------------------ */

enum class Act { Click, DoubleClick, Enter };

// One way of acting on Scene 3 under one click choice. The last field says whether that brings the
// scene on air: to the preview in studio mode, to program otherwise.
struct ClickCase {
	const char *name;
	const char *choice; // the entry's object name
	bool studio;
	Act act;
	bool switches;
};

class ClickChoices : public TileMenus, public ::testing::WithParamInterface<ClickCase> {};

// A click switches, or only a double-click does (a click moves the keyboard's
// frame), or nothing does and the status line says so; in studio mode the
// same for the preview.
TEST_P(ClickChoices, DecideWhatSwitches)
{
	const ClickCase &c = GetParam();
	setStudioMode(c.studio);
	ASSERT_FALSE(chooseFromPanelMenu({QStringLiteral("vanteloClick"), QLatin1String(c.choice)}).isEmpty());
	// Taken after the mode and the click choice are set, so only the click or key itself can make
	// a difference.
	const OnAir before = onAir();
	const GridTile target = probe.tile(QStringLiteral("Scene 3"));
	switch (c.act) {
	case Act::Click:
		clickTile(target);
		break;
	case Act::DoubleClick:
		doubleClickTile(target);
		break;
	case Act::Enter:
		ASSERT_NO_FATAL_FAILURE(tabIntoGrid());
		// Two steps right lead from Scene 1 to Scene 3. The assertion after them makes sure that
		// Enter is pressed on the intended tile.
		press(Qt::Key_Right);
		press(Qt::Key_Right);
		ASSERT_EQ(keyboardScene(), "Scene 3");
		press(Qt::Key_Return);
		break;
	}
	processEvents();
	const std::string switched = nameOf(c.studio ? host().previewScene() : host().programScene());
	// Where nothing may switch, the scene must be the one from before, not merely something other
	// than Scene 3.
	EXPECT_EQ(switched, c.switches ? "Scene 3" : (c.studio ? before.preview : before.program));
	if (c.studio) {
		// Even a click that does switch must leave program alone in studio mode.
		EXPECT_EQ(nameOf(host().programScene()), before.program);
	} else {
		EXPECT_EQ(nameOf(host().previewScene()), "(none)");
	}

	const bool locked = std::string(c.choice) == "vanteloSwitchingLocked";
	EXPECT_EQ(
		status(),
		locked ? QStringLiteral("Switching is locked. Choose Click Behavior in the panel's menu to unlock it.")
		       : QString());
	// A double-click or Enter may switch as well, so the move of the keyboard's frame is checked
	// for the single click, which does nothing else here.
	if (std::string(c.choice) == "vanteloDoubleClickSwitches" && c.act == Act::Click) {
		EXPECT_EQ(keyboardScene(), "Scene 3");
		EXPECT_TRUE(showsKeyboardFrame(keyboardTile())) << "the click did not move the keyboard's frame";
	}
}

// Under the double-click choice Enter still switches with one press, as it is a deliberate act on
// the keyboard's tile; under the lock it does nothing either.
const ClickCase clickCases[] = {
	{"ClickSwitches", "vanteloClickSwitches", false, Act::Click, true},
	{"ClickSwitchesThePreview", "vanteloClickSwitches", true, Act::Click, true},
	{"DoubleClickOnlyClick", "vanteloDoubleClickSwitches", false, Act::Click, false},
	{"DoubleClickOnlyClickInStudio", "vanteloDoubleClickSwitches", true, Act::Click, false},
	{"DoubleClickOnlyDoubleClick", "vanteloDoubleClickSwitches", false, Act::DoubleClick, true},
	{"DoubleClickOnlyDoubleClickInStudio", "vanteloDoubleClickSwitches", true, Act::DoubleClick, true},
	{"DoubleClickOnlyEnter", "vanteloDoubleClickSwitches", false, Act::Enter, true},
	{"LockedClick", "vanteloSwitchingLocked", false, Act::Click, false},
	{"LockedClickInStudio", "vanteloSwitchingLocked", true, Act::Click, false},
	{"LockedDoubleClick", "vanteloSwitchingLocked", false, Act::DoubleClick, false},
	{"LockedDoubleClickInStudio", "vanteloSwitchingLocked", true, Act::DoubleClick, false},
	{"LockedEnter", "vanteloSwitchingLocked", false, Act::Enter, false},
};

INSTANTIATE_TEST_SUITE_P(Choices, ClickChoices, ::testing::ValuesIn(clickCases),
			 [](const ::testing::TestParamInfo<ClickCase> &info) { return std::string(info.param.name); });

// The lock shows above the grid and is read out; the menu's switching entries
// are off; the choice is the user's and outlasts a restart.
TEST_F(TileMenus, TheLockIsShownHeardAndKept)
{
	// The mark exists from the start and is only shown or hidden, so its absence is a failure
	// while its being invisible is the normal state.
	auto *mark = probe.dock->findChild<QWidget *>(QStringLiteral("vanteloClickMark"));
	ASSERT_NE(mark, nullptr);
	EXPECT_FALSE(mark->isVisible());
	ASSERT_FALSE(chooseFromPanelMenu({QStringLiteral("vanteloClick"), QStringLiteral("vanteloSwitchingLocked")})
			     .isEmpty());
	EXPECT_TRUE(mark->isVisible());
	EXPECT_EQ(mark->accessibleName(), QStringLiteral("Switching locked"));
	// What a screen reader is told of the grid and of the mark.
	QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(probe.grid);
	ASSERT_NE(grid, nullptr);
	EXPECT_EQ(grid->text(QAccessible::Description), QStringLiteral("Switching locked"));
	QAccessibleInterface *said = QAccessible::queryAccessibleInterface(mark);
	ASSERT_NE(said, nullptr);
	EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("Switching locked"));
	EXPECT_EQ(probe.grid->toolTip(), QStringLiteral("Switching locked"));
	// The choice is kept in the user's configuration, unlike the hidden scenes, which are saved
	// with the collection.
	EXPECT_STREQ(config_get_string(host().userConfig(), "Vantelo", "ClickAction"), "Locked");
	EXPECT_FALSE(lookAtEntry(QStringLiteral("Scene 3"), "vanteloSwitchTo").enabled);

	ASSERT_NO_FATAL_FAILURE(restartKeepingState());
	// Looked up again because the restart may have built a new dock, and the old pointer would
	// then lead to a deleted widget.
	mark = probe.dock->findChild<QWidget *>(QStringLiteral("vanteloClickMark"));
	ASSERT_NE(mark, nullptr);
	EXPECT_TRUE(mark->isVisible());
	const OnAir before = onAir();
	clickTile(probe.tile(QStringLiteral("Scene 3")));
	// The snapshot includes the number of switching calls, so the locked click must not even have
	// asked the host for a switch.
	EXPECT_EQ(onAir(), before);

	ASSERT_FALSE(chooseFromPanelMenu({QStringLiteral("vanteloClick"), QStringLiteral("vanteloClickSwitches")})
			     .isEmpty());
	EXPECT_FALSE(mark->isVisible());
	// Unlocking gives the tooltip back to its usual text, which the lock had replaced.
	EXPECT_EQ(probe.grid->toolTip(), QStringLiteral("4 scenes. Click a scene to put it on program."));
	EXPECT_TRUE(lookAtEntry(QStringLiteral("Scene 3"), "vanteloSwitchTo").enabled);
}

} // namespace
