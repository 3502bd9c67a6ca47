// The live-preview entry in the host's scene context menu: through a real
// context-menu event on the host's scenes list, and the extension on its own
// against menus of every kind under the host's main window.
#include "InstalledPanel.hpp"
#include "PopupWatcher.hpp"

#include "panel/SceneMenuExtension.hpp"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

namespace {

// Shows a menu and closes it again, as any part of the host may do.
void showAndClose(QMenu *menu)
{
	menu->popup(QPoint(20, 20));
	menu->close();
}

/* ---- Through the panel --------------------------------------------------- */

class SceneContextMenu : public InstalledPanel {
protected:
	void SetUp() override
	{
		InstalledPanel::SetUp();
		pieces().listMode->trigger();
		QObject::connect(pieces().sceneList, &QWidget::customContextMenuRequested, pieces().sceneList,
				 [this](const QPoint &pos) { requests.append(pos); });
	}

	QWidget *viewport() const { return pieces().sceneList->viewport(); }
	QPoint onFirstScene() const { return pieces().sceneList->visualItemRect(pieces().sceneList->item(0)).center(); }

	// A context-menu event on the list or its viewport at a position in the receiver's
	// coordinates; `act` runs on the first menu that opens. Returns the menus opened.
	int contextMenuOn(QWidget *receiver, const QPoint &at, const std::function<void(QMenu *)> &act)
	{
		PopupWatcher watcher(act);
		const auto reason = receiver == viewport() ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard;
		QContextMenuEvent event(reason, at, receiver->mapToGlobal(at));
		QApplication::sendEvent(receiver, &event);
		return watcher.menusOpened();
	}

	QList<QPoint> requests; // positions the host's handler was asked for
};

TEST_F(SceneContextMenu, EntryIsLastUncheckedAndEntersTheLiveView)
{
	QList<QAction *> entries;
	QObject *menuParent = nullptr;
	bool checkedWhenShown = true;
	const int menus = contextMenuOn(viewport(), onFirstScene(), [&](QMenu *menu) {
		entries = menu->actions();
		menuParent = menu->parent();
		checkedWhenShown = livePreviewAction()->isChecked();
		PopupWatcher::choose(menu, livePreviewAction());
	});

	ASSERT_EQ(menus, 1);
	ASSERT_EQ(menuParent, host().mainWindow()) << "the stand-in's scene menu is not the host's";
	ASSERT_GE(entries.size(), 2);
	EXPECT_EQ(entries.count(livePreviewAction()), 1);
	EXPECT_EQ(entries.last(), livePreviewAction());
	EXPECT_FALSE(checkedWhenShown);
	EXPECT_EQ(requests, QList<QPoint>{onFirstScene()});

	EXPECT_FALSE(pieces().sceneList->isVisible());
	EXPECT_TRUE(dock->isVisible());
	EXPECT_EQ(reports, std::vector<SwitchReport>{enteredLiveView()});
}

TEST_F(SceneContextMenu, KeyboardMenuOnTheListAsksForViewportCoordinates)
{
	const QPoint onList(30, 12);
	const QPoint expected = viewport()->mapFromGlobal(pieces().sceneList->mapToGlobal(onList));
	ASSERT_NE(expected, onList) << "the list's frame should offset its viewport";

	QList<QAction *> entries;
	const int menus = contextMenuOn(pieces().sceneList, onList, [&](QMenu *menu) {
		entries = menu->actions();
		PopupWatcher::dismiss(menu);
	});

	EXPECT_EQ(menus, 1);
	EXPECT_EQ(requests, QList<QPoint>{expected});
	ASSERT_FALSE(entries.isEmpty());
	EXPECT_EQ(entries.last(), livePreviewAction());
}

TEST_F(SceneContextMenu, DismissedMenuLeavesNoExtensionBehind)
{
	QPointer<QMenu> hostMenu;
	EXPECT_EQ(contextMenuOn(viewport(), onFirstScene(),
				[&](QMenu *menu) {
					hostMenu = menu;
					PopupWatcher::dismiss(menu);
				}),
		  1);
	EXPECT_TRUE(reports.empty());
	EXPECT_TRUE(pieces().sceneList->isVisible());

	// Another menu of the host, shown later, keeps its own entries only.
	QMenu later(host().mainWindow());
	QAction *own = later.addAction(QStringLiteral("Own"));
	showAndClose(&later);
	EXPECT_EQ(later.actions(), QList<QAction *>{own});

	// The next right-click gets exactly one entry again.
	QList<QAction *> entries;
	contextMenuOn(viewport(), onFirstScene(), [&](QMenu *menu) {
		entries = menu->actions();
		PopupWatcher::dismiss(menu);
	});
	EXPECT_EQ(entries.count(livePreviewAction()), 1);
	EXPECT_EQ(requests.size(), 2);
}

TEST_F(SceneContextMenu, InLiveViewTheListsEventIsNotTaken)
{
	livePreviewAction()->trigger();
	reports.clear();

	QList<QAction *> entries;
	const int menus = contextMenuOn(viewport(), onFirstScene(), [&](QMenu *menu) {
		entries = menu->actions();
		PopupWatcher::dismiss(menu);
	});

	// The list's own handling runs: no entry of ours is added to whatever the host shows.
	EXPECT_EQ(menus, 1);
	EXPECT_EQ(requests.size(), 1);
	EXPECT_FALSE(entries.isEmpty());
	EXPECT_EQ(entries.count(livePreviewAction()), 0);
	EXPECT_TRUE(dock->isVisible());
	EXPECT_TRUE(reports.empty());
}

/* ---- The extension on its own -------------------------------------------- */

class MenuExtension : public PanelHostTest {
protected:
	bool loadModule() const override { return false; }
	void SetUp() override
	{
		PanelHostTest::SetUp();
		live = new QAction(QStringLiteral("Live Preview"), &actionOwner);
	}

	QMainWindow *mainWindow() { return host().mainWindow(); }

	// A menu as a host part would build it.
	static QMenu *menuWith(QWidget *parent, const QString &title, int entries)
	{
		auto *menu = new QMenu(title, parent);
		for (int i = 0; i < entries; i++)
			menu->addAction(QStringLiteral("Entry %1").arg(i));
		return menu;
	}

	QObject actionOwner;
	QPointer<QAction> live;
};

TEST_F(MenuExtension, AppendsToTheFirstQualifyingMenuOnly)
{
	SceneMenuExtension extension(mainWindow(), live);
	std::unique_ptr<QMenu> first(menuWith(mainWindow(), QString(), 2));
	std::unique_ptr<QMenu> second(menuWith(mainWindow(), QString(), 2));
	showAndClose(first.get());
	showAndClose(second.get());

	EXPECT_EQ(first->actions().size(), 3);
	EXPECT_EQ(first->actions().last(), live.data());
	EXPECT_FALSE(second->actions().contains(live.data()));
}

struct ForeignMenu {
	const char *name;
	bool titled;
	bool childOfDock; // parented to the Scenes dock instead of the main window
	int entries;
};

class MenuNotExtended : public MenuExtension, public ::testing::WithParamInterface<ForeignMenu> {};

TEST_P(MenuNotExtended, KeepsItsEntriesAndLeavesTheExtensionFree)
{
	SceneMenuExtension extension(mainWindow(), live);
	const ForeignMenu &kind = GetParam();
	QWidget *parent = kind.childOfDock ? static_cast<QWidget *>(host().scenesDock()) : mainWindow();
	std::unique_ptr<QMenu> menu(
		menuWith(parent, kind.titled ? QStringLiteral("Submenu") : QString(), kind.entries));
	const QList<QAction *> before = menu->actions();

	showAndClose(menu.get());
	EXPECT_EQ(menu->actions(), before);

	// The host's scene menu, shown after it, still gets the entry.
	std::unique_ptr<QMenu> sceneMenu(menuWith(mainWindow(), QString(), 1));
	showAndClose(sceneMenu.get());
	EXPECT_EQ(sceneMenu->actions().last(), live.data());
}

INSTANTIATE_TEST_SUITE_P(Kinds, MenuNotExtended,
			 ::testing::Values(ForeignMenu{"TitledSubmenu", true, false, 2},
					   ForeignMenu{"OtherParent", false, true, 2},
					   ForeignMenu{"Empty", false, false, 0}),
			 [](const ::testing::TestParamInfo<ForeignMenu> &info) {
				 return std::string(info.param.name);
			 });

TEST_F(MenuExtension, MenuPolishedEmptyIsExtendedWhenShown)
{
	SceneMenuExtension extension(mainWindow(), live);
	std::unique_ptr<QMenu> menu(menuWith(mainWindow(), QString(), 0));
	menu->ensurePolished();
	EXPECT_TRUE(menu->actions().isEmpty());

	QAction *host = menu->addAction(QStringLiteral("Rename"));
	showAndClose(menu.get());
	EXPECT_EQ(menu->actions(), (QList<QAction *>{host, live.data()}));
}

TEST_F(MenuExtension, PolishAndShowOfOneMenuAppendOnce)
{
	SceneMenuExtension extension(mainWindow(), live);
	std::unique_ptr<QMenu> menu(menuWith(mainWindow(), QString(), 1));
	menu->ensurePolished();
	ASSERT_EQ(menu->actions().last(), live.data());

	// An entry the host adds after polishing stays after ours: the show appends nothing again.
	QAction *late = menu->addAction(QStringLiteral("Late"));
	showAndClose(menu.get());
	EXPECT_EQ(menu->actions().size(), 3);
	EXPECT_EQ(menu->actions().last(), late);
}

TEST_F(MenuExtension, GoneActionIsNotAppended)
{
	SceneMenuExtension extension(mainWindow(), live);
	delete live.data();
	std::unique_ptr<QMenu> menu(menuWith(mainWindow(), QString(), 2));
	showAndClose(menu.get());
	EXPECT_EQ(menu->actions().size(), 2);
}

TEST_F(MenuExtension, NothingIsExtendedOnceTheExtensionIsGone)
{
	{
		SceneMenuExtension extension(mainWindow(), live);
	}
	std::unique_ptr<QMenu> menu(menuWith(mainWindow(), QString(), 2));
	showAndClose(menu.get());
	EXPECT_FALSE(menu->actions().contains(live.data()));
}

} // namespace
