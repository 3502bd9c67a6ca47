// The Scenes panel as the user drives it: the view-mode actions, the scene
// context menu and renaming with F2.

#include "FrontendHost.hpp"

#include <standin/Host.hpp>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <obs.h>

#include <gmock/gmock.h>

namespace {

class HostPanel : public FrontendHost {
protected:
	// Key presses reach shortcuts only in the active window, so the keyboard tests call this
	// first.
	void activate()
	{
		QMainWindow *window = host().mainWindow();
		window->activateWindow();
		ASSERT_TRUE(QTest::qWaitForWindowActive(window));
	}
};

TEST_F(HostPanel, PiecesAreFoundWhereThePluginLooksForThem)
{
	QMainWindow *window = host().mainWindow();
	auto *menu = window->findChild<QMenu *>("sceneListModeMenu");
	auto *dock = window->findChild<QDockWidget *>("scenesDock");
	ASSERT_TRUE(menu && dock);
	auto *list = dock->findChild<QListWidget *>("scenes");
	ASSERT_TRUE(list && list->parentWidget());
	auto *box = qobject_cast<QBoxLayout *>(list->parentWidget()->layout());
	ASSERT_NE(box, nullptr);
	// indexOf() returns -1 for a widget the layout does not hold, so this proves that the list
	// sits directly in the box layout and not merely under the same parent.
	EXPECT_GE(box->indexOf(list), 0);

	auto *listMode = window->findChild<QAction *>("actionSceneListMode");
	auto *gridMode = window->findChild<QAction *>("actionSceneGridMode");
	ASSERT_TRUE(listMode && gridMode);
	EXPECT_TRUE(menu->actions().contains(listMode) && menu->actions().contains(gridMode));
	ASSERT_NE(listMode->actionGroup(), nullptr);
	EXPECT_EQ(listMode->actionGroup(), gridMode->actionGroup());
	EXPECT_TRUE(listMode->actionGroup()->isExclusive());

	QAction *rename = host().renameAction();
	ASSERT_TRUE(dock->actions().contains(rename));
	EXPECT_EQ(rename->shortcut(), QKeySequence(Qt::Key_F2));
	// With this context F2 works while the dock or one of its children has the focus, which is why
	// the tests below focus the list before pressing it.
	EXPECT_EQ(rename->shortcutContext(), Qt::WidgetWithChildrenShortcut);
}

TEST_F(HostPanel, ListAndGridEntriesSwitchTheListsViewMode)
{
	QListWidget *list = host().sceneList();
	EXPECT_EQ(list->viewMode(), QListView::ListMode);

	host().gridModeAction()->trigger();
	EXPECT_EQ(list->viewMode(), QListView::IconMode);
	// The test triggers one action and checks the other: the exclusive group has to clear the mode
	// that was left.
	EXPECT_FALSE(host().listModeAction()->isChecked());

	host().listModeAction()->trigger();
	EXPECT_EQ(list->viewMode(), QListView::ListMode);
	EXPECT_FALSE(host().gridModeAction()->isChecked());
}

// What the scene context menu looked like while it was open.
struct MenuSeen {
	bool shown = false;
	QObject *parent = nullptr;
	QString title;
	QStringList entries;
	QStringList submenuTitles;
};

// Right-clicks the row; while the host's menu is open, records it and chooses
// `choose` in it (or closes it when empty).
MenuSeen rightClickRow(QListWidget *list, int row, const QString &choose)
{
	// The menu runs its own event loop inside the request, so sendEvent() below does not return
	// until the menu has closed. The inspection is therefore queued beforehand and runs from that
	// inner loop, where it fills `seen` by reference.
	MenuSeen seen;
	// Pending timers own the check; the check itself holds only a weak handle, so nothing outlives the last timer.
	auto inspect = std::make_shared<std::function<void(int)>>();
	*inspect = [&seen, choose, self = std::weak_ptr<std::function<void(int)>>(inspect)](int triesLeft) {
		// The cast gives null both when no popup is open and when the popup is not a menu; either
		// way the check is tried again.
		auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
		if (!menu) {
			if (triesLeft > 0)
				QTimer::singleShot(10, [next = self.lock(), triesLeft]() { (*next)(triesLeft - 1); });
			return;
		}
		seen.shown = true;
		seen.parent = menu->parent();
		seen.title = menu->title();
		QAction *chosen = nullptr;
		for (QAction *action : menu->actions()) {
			// A separator normally has empty text, which would equal an empty `choose` and be
			// clicked instead of the menu being closed.
			if (action->isSeparator())
				continue;
			seen.entries << action->text();
			if (action->menu())
				seen.submenuTitles << action->menu()->title();
			if (action->text() == choose)
				chosen = action;
		}
		// Clicking the entry and closing the menu both end the inner event loop, and that lets the
		// request return to the caller.
		if (chosen)
			QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
		else
			menu->close();
	};
	// Allows 300 further tries 10 ms apart, so about three seconds for the menu to appear.
	QTimer::singleShot(0, [inspect]() { (*inspect)(300); });

	// The list receives mouse-position events through its viewport, and visualItemRect() uses
	// viewport coordinates, so the same point serves as the local position and, once mapped, as
	// the global one.
	QWidget *viewport = list->viewport();
	QPoint pos = list->visualItemRect(list->item(row)).center();
	QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
	QCoreApplication::sendEvent(viewport, &event);
	return seen;
}

TEST_F(HostPanel, ContextMenuRunsModallyInsideTheRequestAsAnUntitledMenuOfTheMainWindow)
{
	MenuSeen seen = rightClickRow(host().sceneList(), 1, QString());

	ASSERT_TRUE(seen.shown) << "no menu was open during the request";
	EXPECT_EQ(host().contextMenusShown(), 1);
	EXPECT_EQ(seen.parent, host().mainWindow());
	EXPECT_TRUE(seen.title.isEmpty());
	EXPECT_GE(seen.entries.size(), 2);
	EXPECT_EQ(seen.submenuTitles, QStringList{"Order"});
	// sendEvent() has returned by now, so no popup left open means that the menu ran modally
	// within the request.
	EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu outlived the handler";
}

TEST_F(HostPanel, ContextMenuEntryActsOnTheClickedScene)
{
	// Rows count from zero, so row 1 is "Scene 2". Choosing "Remove" leaves two of the three rows.
	MenuSeen seen = rightClickRow(host().sceneList(), 1, "Remove");

	ASSERT_TRUE(seen.shown);
	EXPECT_EQ(host().scene("Scene 2"), nullptr);
	EXPECT_EQ(host().sceneList()->count(), 2);
}

TEST_F(HostPanel, F2OnTheCurrentSceneStartsRenamingAndCommittingRenamesTheScene)
{
	activate();
	QListWidget *list = host().sceneList();
	list->setFocus();
	obs_source_t *scene = host().scene("Scene 1");
	// The rename action works on the current row, so the test first makes sure that this is "Scene
	// 1".
	ASSERT_EQ(list->currentRow(), 0);
	host().clearEventsSent();

	QTest::keyClick(list, Qt::Key_F2);
	// An opened item editor takes the focus, so the focus widget is the way to reach it. The cast
	// gives null if the focus stayed on the list.
	auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
	ASSERT_NE(editor, nullptr) << "F2 did not open an editor";
	// Selecting the old text makes the typed name replace it instead of adding to it.
	editor->selectAll();
	QTest::keyClicks(editor, "Opening");
	QTest::keyClick(editor, Qt::Key_Return);
	processEvents(); // the delegate commits on the next turn

	EXPECT_EQ(std::string(obs_source_get_name(scene)), "Opening");
	EXPECT_EQ(list->item(0)->text(), "Opening");
	EXPECT_EQ(events(host().eventsSent()), std::vector<std::string>{"scene list changed"});
}

TEST_F(HostPanel, F2WithoutACurrentSceneOpensNoEditor)
{
	activate();
	QListWidget *list = host().sceneList();
	list->setFocus();
	list->setCurrentItem(nullptr);

	QTest::keyClick(list, Qt::Key_F2);

	// An editor would have taken the focus, so the list still having it shows that none was
	// opened.
	EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(HostPanel, EmptyNameIsRefused)
{
	QListWidget *list = host().sceneList();
	host().clearEventsSent();
	// Sets the item's text directly, without an editor. The host has to answer the change itself,
	// within this call: the old text is back on the next line, with no event sent.
	list->item(2)->setText(QString());
	EXPECT_EQ(list->item(2)->text(), "Scene 3");
	EXPECT_EQ(std::string(obs_source_get_name(host().scene("Scene 3"))), "Scene 3");
	EXPECT_TRUE(host().eventsSent().empty());
}

} // namespace
