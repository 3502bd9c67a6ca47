// The switch between the host's list and the live-preview view, driven the way
// a user drives it: the host's menu entries, the dock's own right-click menu
// and the rename shortcut.
#include "InstalledPanel.hpp"
#include "PopupWatcher.hpp"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// Moves the panel between the host's list and the live-preview dock by menu, right-click, F2 and
// direct calls, then checks which view is visible, which entry is checked and which switches were
// reported. The helpers here act as the user or compare the whole state of one view. Tests that
// start in the live view clear reports after entering it, so that only the step under test is
// counted. The rename tests add an event filter and a signal spy on the host's action to see what
// gets past the panel.
class ViewSwitch : public InstalledPanel {
protected:
	// The user opens the host's view-mode menu and clicks one of its entries.
	void chooseInViewModeMenu(QAction *entry)
	{
		QMenu *menu = pieces().viewModeMenu;
		menu->popup(host().mainWindow()->mapToGlobal(QPoint(10, 10)));
		// popup() returns at once, so the menu must be on screen before an entry can be clicked.
		ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
		PopupWatcher::choose(menu, entry);
		EXPECT_FALSE(menu->isVisible());
	}

	void expectListView(QAction *checkedEntry)
	{
		EXPECT_TRUE(pieces().sceneList->isVisible());
		EXPECT_FALSE(dock->isVisible());
		EXPECT_TRUE(checkedEntry->isChecked());
		EXPECT_FALSE(livePreviewAction()->isChecked());
	}

	void expectLiveView()
	{
		EXPECT_FALSE(pieces().sceneList->isVisible());
		EXPECT_TRUE(dock->isVisible());
		EXPECT_TRUE(livePreviewAction()->isChecked());
		EXPECT_FALSE(pieces().listMode->isChecked());
		EXPECT_FALSE(pieces().gridMode->isChecked());
	}

	// A right-click on the dock; `act` runs on the menu it opens.
	bool rightClickDock(const std::function<void(QMenu *)> &act)
	{
		// The watcher has to exist before the event is sent, because the menu opens and `act` runs
		// while sendEvent is still working.
		PopupWatcher watcher(act);
		const QPoint at(5, 5);
		QContextMenuEvent event(QContextMenuEvent::Mouse, at, dock->mapToGlobal(at));
		QApplication::sendEvent(dock, &event);
		// False means that no menu came up; callers assert on it, since the checks inside `act`
		// would otherwise be skipped unnoticed.
		return watcher.fired();
	}

	// F2 pressed on a focused widget inside the Scenes dock, through the shortcut system.
	void pressF2On(QWidget *focus)
	{
		// The rename action listens only while the focus is inside the Scenes dock, so the window
		// must be active and the widget focused before the key is sent.
		activateMainWindow();
		focus->setFocusPolicy(Qt::StrongFocus);
		focus->setFocus(Qt::OtherFocusReason);
		// Without this, a test that expects F2 to do nothing would also pass when the key simply
		// missed its target.
		ASSERT_EQ(QApplication::focusWidget(), focus);
		QTest::keyClick(focus, Qt::Key_F2);
	}
};

TEST_F(ViewSwitch, ChoosingTheLiveEntryShowsTheDockThenReports)
{
	chooseInViewModeMenu(livePreviewAction());

	expectLiveView();
	EXPECT_EQ(reports, std::vector<SwitchReport>{enteredLiveView()});
}

struct HostEntry {
	const char *name;
	bool grid;
};

class LeavingByHostEntry : public ViewSwitch, public ::testing::WithParamInterface<HostEntry> {
protected:
	QAction *entry() const { return GetParam().grid ? pieces().gridMode : pieces().listMode; }
	QListView::ViewMode mode() const { return GetParam().grid ? QListView::IconMode : QListView::ListMode; }
	// The host's other entry is checked before going live, so the host's own switch must happen.
	QAction *otherEntry() const { return GetParam().grid ? pieces().listMode : pieces().gridMode; }
};

TEST_P(LeavingByHostEntry, FromTheViewModeMenu)
{
	// For "Grid" the order is list, live, grid, so viewMode must go from ListMode to IconMode. Had
	// the grid been set already, the check would pass without the host's handler running.
	otherEntry()->trigger();
	livePreviewAction()->trigger();
	reports.clear();

	chooseInViewModeMenu(entry());

	expectListView(entry());
	EXPECT_EQ(pieces().sceneList->viewMode(), mode()) << "the host's own handling of its entry was disturbed";
	EXPECT_EQ(reports, std::vector<SwitchReport>{leftLiveView()});
}

TEST_P(LeavingByHostEntry, FromTheDocksRightClickMenu)
{
	otherEntry()->trigger();
	livePreviewAction()->trigger();
	reports.clear();

	QList<QAction *> offered;
	bool liveChecked = false;
	ASSERT_TRUE(rightClickDock([&](QMenu *menu) {
		offered = menu->actions();
		// Read before the choice is made, because choosing a host entry unchecks the live one.
		liveChecked = livePreviewAction()->isChecked();
		PopupWatcher::choose(menu, entry());
	}));

	// These are the host's own action objects, not copies, so a choice made here also runs the
	// host's handling.
	EXPECT_EQ(offered, (QList<QAction *>{pieces().listMode, pieces().gridMode, livePreviewAction()}));
	EXPECT_TRUE(liveChecked);
	expectListView(entry());
	EXPECT_EQ(pieces().sceneList->viewMode(), mode());
	EXPECT_EQ(reports, std::vector<SwitchReport>{leftLiveView()});
}

TEST_P(LeavingByHostEntry, FromCodeChecksTheEntryOfTheListsViewMode)
{
	entry()->trigger();
	ASSERT_EQ(pieces().sceneList->viewMode(), mode());
	panel->setLivePreviewActive(true);
	// No entry is named here, so the panel must work it out from the list's view mode: IconMode
	// checks the grid entry, ListMode the list entry.
	panel->setLivePreviewActive(false);

	expectListView(entry());
	EXPECT_FALSE(otherEntry()->isChecked());
	EXPECT_EQ(reports, (std::vector<SwitchReport>{enteredLiveView(), leftLiveView()}));
}

INSTANTIATE_TEST_SUITE_P(Entries, LeavingByHostEntry,
			 ::testing::Values(HostEntry{"List", false}, HostEntry{"Grid", true}),
			 [](const ::testing::TestParamInfo<HostEntry> &info) { return std::string(info.param.name); });

// An exclusive group keeps its checked action checked, yet Qt still emits triggered for it; the
// panel must not take that for a switch.
TEST_F(ViewSwitch, ChoosingTheCheckedLiveEntryInTheDocksMenuChangesNothing)
{
	livePreviewAction()->trigger();
	reports.clear();

	ASSERT_TRUE(rightClickDock([&](QMenu *menu) { PopupWatcher::choose(menu, livePreviewAction()); }));

	expectLiveView();
	EXPECT_TRUE(reports.empty());
}

TEST_F(ViewSwitch, DismissingTheDocksMenuChangesNothing)
{
	livePreviewAction()->trigger();
	reports.clear();

	ASSERT_TRUE(rightClickDock([](QMenu *menu) { PopupWatcher::dismiss(menu); }));

	expectLiveView();
	EXPECT_TRUE(reports.empty());
}

TEST_F(ViewSwitch, EnteringFromCodeChecksTheEntryAndReportsOnce)
{
	panel->setLivePreviewActive(true);

	expectLiveView();
	EXPECT_EQ(reports, std::vector<SwitchReport>{enteredLiveView()});

	panel->setLivePreviewActive(true);
	EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ViewSwitch, LeavingAViewThatIsNotOnDoesNothing)
{
	pieces().gridMode->trigger();
	panel->setLivePreviewActive(false);

	EXPECT_TRUE(reports.empty());
	EXPECT_TRUE(pieces().sceneList->isVisible());
	EXPECT_TRUE(dock->isHidden());
	EXPECT_TRUE(pieces().gridMode->isChecked());
}

TEST_F(ViewSwitch, WithoutTheGridEntryNothingSwitches)
{
	// With one host entry missing the panel refuses to go live, both from code and from its own
	// menu entry.
	delete pieces().gridMode.data();

	panel->setLivePreviewActive(true);
	livePreviewAction()->trigger();

	EXPECT_TRUE(pieces().sceneList->isVisible());
	EXPECT_TRUE(dock->isHidden());
	EXPECT_TRUE(reports.empty());
}

TEST_F(ViewSwitch, WithoutACallbackTheSwitchStillHappens)
{
	panel->onLivePreviewChanged = nullptr;
	livePreviewAction()->trigger();
	expectLiveView();
	pieces().listMode->trigger();
	expectListView(pieces().listMode);
}

/* ---- The rename shortcut ------------------------------------------------- */

// Sees the rename shortcut after the panel's filter has, and before the host's action runs.
class ShortcutProbe : public QObject {
public:
	explicit ShortcutProbe(QListWidget *list_) : list(list_) {}

	int seen = 0;
	QPointer<QWidget> focus;
	bool listVisible = false;

protected:
	bool eventFilter(QObject *, QEvent *event) override
	{
		if (event->type() == QEvent::Shortcut) {
			// Recorded at delivery, since the state after the key press could not tell whether the
			// list was back before the rename ran.
			++seen;
			focus = QApplication::focusWidget();
			listVisible = list && list->isVisible();
		}
		// Letting the event pass keeps the probe a mere observer, and the host's action still
		// triggers.
		return false;
	}

private:
	QPointer<QListWidget> list;
};

class RenameShortcut : public ViewSwitch {
protected:
	// Installed first, the probe's filter runs after the panel's.
	void beforeInstall() override
	{
		rename = host().renameAction();
		ASSERT_TRUE(rename);
		probe = std::make_unique<ShortcutProbe>(pieces().sceneList);
		// Qt calls the filter installed last first. If the panel's filter consumes the event, this
		// one is not called and `seen` stays 0.
		rename->installEventFilter(probe.get());
		renames = std::make_unique<QSignalSpy>(rename.data(), &QAction::triggered);
	}

	QPointer<QAction> rename;
	std::unique_ptr<ShortcutProbe> probe;
	std::unique_ptr<QSignalSpy> renames;
};

TEST_F(RenameShortcut, InLiveViewWithACurrentSceneBringsTheListBackAndRenames)
{
	pieces().listMode->trigger();
	// Row 1 and not 0, so that a reset to the first row would show up in the last check.
	pieces().sceneList->setCurrentRow(1);
	livePreviewAction()->trigger();
	reports.clear();

	pressF2On(dock);

	ASSERT_EQ(probe->seen, 1);
	EXPECT_TRUE(probe->listVisible);
	EXPECT_EQ(probe->focus.data(), pieces().sceneList.data()) << "the list should hold the focus when renaming";
	EXPECT_EQ(renames->count(), 1);
	expectListView(pieces().listMode);
	EXPECT_EQ(reports, std::vector<SwitchReport>{leftLiveView()});
	EXPECT_EQ(pieces().sceneList->currentRow(), 1);
}

TEST_F(RenameShortcut, InLiveViewWithoutACurrentSceneDoesNothing)
{
	// With no current scene there is nothing to rename, so leaving the live view would be
	// pointless.
	pieces().sceneList->setCurrentItem(nullptr);
	ASSERT_EQ(pieces().sceneList->currentItem(), nullptr);
	livePreviewAction()->trigger();
	reports.clear();

	pressF2On(dock);

	EXPECT_EQ(probe->seen, 0) << "the shortcut should stop at the panel";
	EXPECT_EQ(renames->count(), 0);
	expectLiveView();
	EXPECT_TRUE(reports.empty());
}

TEST_F(RenameShortcut, InListViewReachesTheHostUntouched)
{
	pieces().sceneList->setCurrentRow(0);

	// The dock is hidden in the list view and cannot take the focus, so the key goes to the list.
	pressF2On(pieces().sceneList);

	EXPECT_EQ(probe->seen, 1);
	EXPECT_EQ(renames->count(), 1);
	EXPECT_TRUE(reports.empty());
	EXPECT_TRUE(pieces().sceneList->isVisible());
	EXPECT_TRUE(dock->isHidden());
}

} // namespace
