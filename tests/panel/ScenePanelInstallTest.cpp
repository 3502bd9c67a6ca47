// Installation on host windows of every shape, the installed state, a second
// installation, the choice of the rename action, and the hand-back.
#include "HostShapes.hpp"
#include "InstalledPanel.hpp"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QShortcutEvent>

namespace {

// Checks what installScenePanel returns, what it changes in the host's widgets and what deleting
// the panel puts back. Refused calls are judged by two HostSnapshots, one from before and one from
// after, which must be equal. Successful installs use the InstalledPanel fixture, whose panel,
// dock and reports the tests read directly. The last part installs again with one more action in
// the Scenes dock and sends shortcut events to learn which action makes the panel leave the live
// view.
QBoxLayout *holderLayout(const HostPieces &pieces)
{
	return qobject_cast<QBoxLayout *>(pieces.listHolder->layout());
}

/* ---- Hosts of another shape ---------------------------------------------- */

// A host without the module; the table's shape is given to its main window.
class MisshapenHost : public PanelHostTest, public ::testing::WithParamInterface<HostShape> {
protected:
	// The tests call installScenePanel themselves, so the module must not have put a panel into
	// this host first.
	bool loadModule() const override { return false; }
	void shapeHost(const HostPieces &pieces) override { GetParam().apply(pieces); }
};

TEST_P(MisshapenHost, GetsNoPanelAndKeepsEverything)
{
	QWidget *dock = newDock(host().mainWindow());
	// Taken once the dock exists, so a later difference can only come from the install call.
	const HostSnapshot before = HostSnapshot::take(pieces(), dock);

	EXPECT_EQ(installScenePanel(host().mainWindow(), dock, QStringLiteral("Live Preview")), nullptr);

	EXPECT_EQ(HostSnapshot::take(pieces(), dock), before);
	EXPECT_EQ(pieces().livePreviewEntries(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MisshapenHost, ::testing::ValuesIn(misshapenHosts()),
			 [](const ::testing::TestParamInfo<HostShape> &info) { return info.param.name; });

class HostWithoutModule : public PanelHostTest {
protected:
	bool loadModule() const override { return false; }
};

TEST_F(HostWithoutModule, InstallNeedsMainWindowAndDock)
{
	QWidget *dock = newDock(host().mainWindow());
	const HostSnapshot before = HostSnapshot::take(pieces(), dock);

	EXPECT_EQ(installScenePanel(nullptr, dock, QStringLiteral("Live Preview")), nullptr);
	EXPECT_EQ(installScenePanel(host().mainWindow(), nullptr, QStringLiteral("Live Preview")), nullptr);
	EXPECT_EQ(HostSnapshot::take(pieces(), dock), before);
}

/* ---- The installed panel ------------------------------------------------- */

using InstalledState = InstalledPanel;

TEST_F(InstalledState, DockHiddenDirectlyAfterTheListWithStretch)
{
	QBoxLayout *layout = holderLayout(pieces());
	const int listIndex = layout->indexOf(pieces().sceneList.data());
	// indexOf gives -1 for a widget outside the layout; the checks below would then look at item
	// 0, so the test stops here.
	ASSERT_GE(listIndex, 0);
	EXPECT_EQ(layout->indexOf(dock.data()), listIndex + 1);
	EXPECT_EQ(layout->stretch(listIndex + 1), 1);
	EXPECT_EQ(layout->itemAt(listIndex + 1)->alignment(), Qt::Alignment());
	EXPECT_EQ(dock->parentWidget(), pieces().listHolder.data());
	// isHidden asks about the dock itself, while isVisible would also be false because of a hidden
	// parent.
	EXPECT_TRUE(dock->isHidden());
	EXPECT_TRUE(pieces().sceneList->isVisible());
	EXPECT_EQ(dock->contextMenuPolicy(), Qt::CustomContextMenu);
	EXPECT_TRUE(reports.empty());
}

TEST_F(InstalledState, LivePreviewEntryLastInMenuAndGroup)
{
	const QList<QAction *> entries = pieces().viewModeMenu->actions();
	ASSERT_FALSE(entries.isEmpty());
	QAction *live = entries.last();
	EXPECT_EQ(live->objectName(), QStringLiteral("vanteloLivePreviewMode"));
	EXPECT_EQ(live->text(), QStringLiteral("Live Preview"));
	EXPECT_TRUE(live->isCheckable());
	EXPECT_FALSE(live->isChecked());
	// Owned by the panel, the entry dies with it, and Qt takes a deleted action out of its menu
	// and group.
	EXPECT_EQ(live->parent(), panel.data());
	EXPECT_EQ(live->actionGroup(), pieces().listMode->actionGroup());
	EXPECT_TRUE(live->actionGroup()->isExclusive());
	EXPECT_TRUE(pieces().listMode->isChecked() || pieces().gridMode->isChecked());
}

TEST_F(InstalledState, SceneModelIsTheListsModelUntilTheListGoes)
{
	EXPECT_EQ(panel->sceneModel(), pieces().sceneList->model());

	delete pieces().sceneList.data();
	// A QListWidget owns its model, so the model died with the list; null shows that no stale
	// pointer is handed out.
	EXPECT_EQ(panel->sceneModel(), nullptr);

	// Without the list there is nothing to switch.
	panel->setLivePreviewActive(true);
	EXPECT_TRUE(dock->isHidden());
	EXPECT_TRUE(reports.empty());
}

TEST_F(InstalledState, SecondInstallReturnsThePanelOfTheSameDockOnly)
{
	QWidget *otherDock = newDock(host().mainWindow());
	const HostSnapshot installed = HostSnapshot::take(pieces(), dock);
	const HostSnapshot withOther = HostSnapshot::take(pieces(), otherDock);

	EXPECT_EQ(installScenePanel(host().mainWindow(), dock, QStringLiteral("Again")), panel.data());
	EXPECT_EQ(pieces().livePreviewEntries(), 1);
	// The title of a repeated install is ignored: the entry keeps its first text and does not
	// become "Again".
	EXPECT_EQ(livePreviewAction()->text(), QStringLiteral("Live Preview"));

	EXPECT_EQ(installScenePanel(host().mainWindow(), otherDock, QStringLiteral("Other")), nullptr);
	EXPECT_EQ(HostSnapshot::take(pieces(), otherDock), withOther);
	EXPECT_EQ(HostSnapshot::take(pieces(), dock), installed);
	EXPECT_EQ(pieces().livePreviewEntries(), 1);
}

TEST_F(InstalledState, InstallAfterTheDockIsGoneReturnsNull)
{
	delete dock.data();
	QWidget *otherDock = newDock(host().mainWindow());
	// The panel outlives its dock and its entry is still in the menu, so the host counts as taken
	// even for a fresh dock.
	EXPECT_EQ(installScenePanel(host().mainWindow(), otherDock, QStringLiteral("Other")), nullptr);
	EXPECT_EQ(pieces().livePreviewEntries(), 1);
}

// The entry carries the panel's object name but its parent is the menu, so the name alone must not
// be taken for an installed panel.
class HostWithForeignEntry : public HostWithoutModule {
protected:
	void shapeHost(const HostPieces &pieces) override
	{
		auto *foreign = new QAction(QStringLiteral("Foreign"), pieces.viewModeMenu);
		foreign->setObjectName(QStringLiteral("vanteloLivePreviewMode"));
		pieces.viewModeMenu->addAction(foreign);
	}
};

TEST_F(HostWithForeignEntry, EntryNamedLikeOursButNotOwnedByAPanelBlocksInstallation)
{
	QWidget *dock = newDock(host().mainWindow());
	const HostSnapshot before = HostSnapshot::take(pieces(), dock);

	EXPECT_EQ(installScenePanel(host().mainWindow(), dock, QStringLiteral("Live Preview")), nullptr);
	EXPECT_EQ(HostSnapshot::take(pieces(), dock), before);
}

/* ---- The hand-back ------------------------------------------------------- */

using HandBack = InstalledPanel;

TEST_F(HandBack, DestroyingInLiveViewRestoresTheHostSilently)
{
	// The host shows its grid before the user goes live: the grid entry must come back.
	pieces().gridMode->trigger();
	ASSERT_EQ(pieces().sceneList->viewMode(), QListView::IconMode);
	livePreviewAction()->trigger();
	ASSERT_TRUE(dock->isVisible());
	// Drops the report of going live, so that anything recorded from here on comes from the
	// deletion.
	reports.clear();

	deletePanel();

	EXPECT_TRUE(reports.empty());
	EXPECT_TRUE(pieces().sceneList->isVisible());
	EXPECT_TRUE(pieces().gridMode->isChecked());
	EXPECT_FALSE(pieces().listMode->isChecked());
	ASSERT_TRUE(dock);
	EXPECT_TRUE(dock->isHidden());
	EXPECT_EQ(dock->parentWidget(), host().mainWindow());
	EXPECT_EQ(holderLayout(pieces())->indexOf(dock.data()), -1);
	// Installed, the dock had CustomContextMenu. ActionsContextMenu is not Qt's default either, so
	// a plain reset to the default would fail here.
	EXPECT_EQ(dock->contextMenuPolicy(), Qt::ActionsContextMenu);
	EXPECT_EQ(pieces().livePreviewEntries(), 0);
	// The group is searched as well as the menu, because an action can leave one and stay in the
	// other.
	for (QAction *action : pieces().listMode->actionGroup()->actions())
		EXPECT_NE(action->objectName(), QStringLiteral("vanteloLivePreviewMode"));
}

TEST_F(HandBack, DestroyingInListViewLeavesTheHostsEntryAndList)
{
	pieces().listMode->trigger();
	deletePanel();

	EXPECT_TRUE(reports.empty());
	EXPECT_TRUE(pieces().sceneList->isVisible());
	EXPECT_TRUE(pieces().listMode->isChecked());
	EXPECT_EQ(dock->parentWidget(), host().mainWindow());
	EXPECT_EQ(pieces().livePreviewEntries(), 0);
}

TEST_F(HandBack, AfterTheHostsWindowIsGoneTheDockIsLeftAlone)
{
	// The host deletes its main window (and the dock inside it) before the panel.
	exitHost();
	EXPECT_FALSE(dock);
	// The panel's destructor now runs with the dock already deleted and must not touch it.
	deletePanel();
	EXPECT_TRUE(reports.empty());
}

/* ---- Which action is the host's rename action ---------------------------- */

struct RenameCandidate {
	// Serves as the action's text and as the test's name, so it must keep to letters, digits and
	// underscores, as gtest demands.
	const char *name;
	Qt::ShortcutContext context;
	QList<QKeySequence> shortcuts;
	bool taken; // becomes the rename action instead of the host's own
};

class RenameActionChoice : public InstalledPanel, public ::testing::WithParamInterface<RenameCandidate> {
protected:
	// A fresh panel on a Scenes dock whose first action is the candidate.
	void SetUp() override
	{
		InstalledPanel::SetUp();
		// The first panel was installed before the extra action existed; it has to go so that the
		// next install meets the candidate.
		deletePanel();
		const RenameCandidate &candidate = GetParam();
		extra = new QAction(QString::fromLatin1(candidate.name), pieces().scenesDock);
		extra->setShortcutContext(candidate.context);
		extra->setShortcuts(candidate.shortcuts);
		const QList<QAction *> actions = pieces().scenesDock->actions();
		// first() must not be called on an empty list; a null position makes insertAction append
		// instead.
		pieces().scenesDock->insertAction(actions.isEmpty() ? nullptr : actions.first(), extra);

		panel = installScenePanel(host().mainWindow(), dock, QStringLiteral("Live Preview"));
		ASSERT_TRUE(panel);
		panel->setLivePreviewActive(true);
		// Needed because the panel stops the rename shortcut in the live view when no scene is
		// current, and the watched action would then seem ignored.
		pieces().sceneList->setCurrentRow(0);
	}

	// What the shortcut system hands an action when its key is pressed.
	static void sendShortcut(QAction *action)
	{
		// shortcut() is the first of the action's shortcuts, so "F2Second" is sent Ctrl+R although
		// F2 is what qualifies it. The event goes straight to the action, past key matching and
		// focus.
		QShortcutEvent event(action->shortcut(), 0);
		QCoreApplication::sendEvent(action, &event);
	}

	QPointer<QAction> extra;
};

TEST_P(RenameActionChoice, OnlyTheFirstF2ActionWithChildrenContextIsWatched)
{
	QAction *hostRename = host().renameAction();
	ASSERT_TRUE(hostRename);
	QAction *watched = GetParam().taken ? extra.data() : hostRename;
	QAction *ignored = GetParam().taken ? hostRename : extra.data();

	// The ignored action goes first: once the watched one has left the live view, there is nothing
	// left to show that the other had no effect.
	sendShortcut(ignored);
	EXPECT_TRUE(dock->isVisible()) << "the shortcut of an action that is not the rename action left the live view";

	sendShortcut(watched);
	EXPECT_TRUE(pieces().sceneList->isVisible());
	EXPECT_FALSE(dock->isVisible());
}

// The candidate stands ahead of the host's rename action, so it wins whenever it qualifies, even
// with F2 as its second shortcut. "WindowContext" and "WidgetContext" have the right key in the
// wrong context, "ShiftF2" the right context with another key; in these three the host's action
// stays the rename action.
INSTANTIATE_TEST_SUITE_P(
	Candidates, RenameActionChoice,
	::testing::Values(
		RenameCandidate{"EarlierF2", Qt::WidgetWithChildrenShortcut, {QKeySequence(Qt::Key_F2)}, true},
		RenameCandidate{"F2Second",
				Qt::WidgetWithChildrenShortcut,
				{QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F2)},
				true},
		RenameCandidate{"WindowContext", Qt::WindowShortcut, {QKeySequence(Qt::Key_F2)}, false},
		RenameCandidate{"WidgetContext", Qt::WidgetShortcut, {QKeySequence(Qt::Key_F2)}, false},
		RenameCandidate{
			"ShiftF2", Qt::WidgetWithChildrenShortcut, {QKeySequence(Qt::SHIFT | Qt::Key_F2)}, false}),
	[](const ::testing::TestParamInfo<RenameCandidate> &info) { return std::string(info.param.name); });

} // namespace
