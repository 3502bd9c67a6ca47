// How host notifications reach the panel: queued or at once, coalesced or not,
// and nothing at all once the host has begun to exit.

#include "ModuleHost.hpp"

#include <standin/ObsStandin.hpp>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>

#include <atomic>
#include <thread>

namespace {

const char *currentSceneCall = "obs_frontend_get_current_scene";
const QString waitingText = QStringLiteral("Waiting for the scene collection…");

} // namespace

// In the program mode every update asks the host for the program scene once.
class HostEventsTest : public ModuleHost {
protected:
	void SetUp() override
	{
		ModuleHost::SetUp();
		enterLivePreview();
		chooseMode(0);
	}
	int updates() { return frontendCalls(currentSceneCall); }
};

struct QueuedEventCase {
	obs_frontend_event event;
	const char *name;
};

class QueuedEventTest : public HostEventsTest, public ::testing::WithParamInterface<QueuedEventCase> {};

TEST_P(QueuedEventTest, UpdatesThePanelOnTheNextTurnOfTheEventLoop)
{
	const int before = updates();
	host().sendEvent(GetParam().event);
	EXPECT_EQ(updates(), before) << "updated inside the host's own handling";
	processEvents();
	EXPECT_EQ(updates(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(
	Events, QueuedEventTest,
	::testing::Values(QueuedEventCase{OBS_FRONTEND_EVENT_SCENE_CHANGED, "SceneChanged"},
			  QueuedEventCase{OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED, "SceneListChanged"},
			  QueuedEventCase{OBS_FRONTEND_EVENT_TRANSITION_STOPPED, "TransitionStopped"},
			  QueuedEventCase{OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED, "CollectionChanged"},
			  QueuedEventCase{OBS_FRONTEND_EVENT_STUDIO_MODE_ENABLED, "StudioModeEnabled"},
			  QueuedEventCase{OBS_FRONTEND_EVENT_STUDIO_MODE_DISABLED, "StudioModeDisabled"},
			  QueuedEventCase{OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED, "PreviewSceneChanged"}),
	[](const ::testing::TestParamInfo<QueuedEventCase> &info) { return std::string(info.param.name); });

TEST_F(HostEventsTest, OtherEventsDoNothing)
{
	const int before = frontendCalls();
	for (obs_frontend_event event : {OBS_FRONTEND_EVENT_STREAMING_STARTED, OBS_FRONTEND_EVENT_PROFILE_CHANGED,
					 OBS_FRONTEND_EVENT_THEME_CHANGED})
		host().sendEvent(event);
	processEvents();
	EXPECT_EQ(frontendCalls(), before);
}

// From the host's notice that it will clear its scene data until that clearing
// ends, the module holds every scene once more, so that the host's walk over
// its scenes frees none of them midway; none of those references outlives the
// event that ends the clearing.
struct CleanupHoldCase {
	obs_frontend_event notice;
	obs_frontend_event end;
	const char *name;
};

class CleanupHoldTest : public HostEventsTest, public ::testing::WithParamInterface<CleanupHoldCase> {};

TEST_P(CleanupHoldTest, HoldsEverySceneUntilTheClearingEnds)
{
	// The counts are read between frames: a frame in progress holds the scene it draws.
	standin::stopGraphics();
	const std::vector<obs_source_t *> scenes = host().scenes();
	ASSERT_GE(scenes.size(), 2u);
	std::vector<long> before;
	for (obs_source_t *scene : scenes)
		before.push_back(standin::clientRefCount(scene));

	host().sendEvent(GetParam().notice);
	for (size_t i = 0; i < scenes.size(); ++i)
		EXPECT_EQ(standin::clientRefCount(scenes[i]), before[i] + 1) << obs_source_get_name(scenes[i]);

	host().sendEvent(GetParam().end);
	for (size_t i = 0; i < scenes.size(); ++i)
		EXPECT_LE(standin::clientRefCount(scenes[i]), before[i]) << obs_source_get_name(scenes[i]);
	if (GetParam().end == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP) {
		EXPECT_EQ(standin::outstanding().sourceRefs, 0) << standin::outstanding().describe();
	}
}

INSTANTIATE_TEST_SUITE_P(
	Events, CleanupHoldTest,
	::testing::Values(CleanupHoldCase{OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING,
					  OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP, "CollectionChangeToCleanup"},
			  CleanupHoldCase{OBS_FRONTEND_EVENT_SCRIPTING_SHUTDOWN,
					  OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP, "ExitToCleanup"},
			  CleanupHoldCase{OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING,
					  OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED,
					  "CollectionChangeWithoutCleanup"}),
	[](const ::testing::TestParamInfo<CleanupHoldCase> &info) { return std::string(info.param.name); });

TEST_F(HostEventsTest, EachSceneChangeUpdatesOnceInOrder)
{
	obs_source_t *second = host().scenes().at(1);
	const int before = updates();
	for (int i = 0; i < 10; ++i)
		host().sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	// The program changes after the events were queued: every update reads the host anew.
	host().setProgramScene(second);
	processEvents();
	EXPECT_EQ(updates() - before, 10 + 2); // the host's own switch sends two more events
	EXPECT_EQ(status(), QString::fromUtf8(obs_source_get_name(second)));
}

TEST_F(HostEventsTest, CleanupWaitsAtOnceAndCollectionChangedWakesLater)
{
	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED); // queued before the cleanup
	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
	EXPECT_EQ(status(), waitingText);
	EXPECT_EQ(currentMode(), 3);

	const int before = updates();
	processEvents();
	EXPECT_EQ(updates(), before) << "an update queued before the cleanup queried the host";
	EXPECT_EQ(status(), waitingText);

	chooseMode(0);
	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
	EXPECT_EQ(status(), waitingText);
	processEvents();
	EXPECT_EQ(status(), QString::fromUtf8(obs_source_get_name(host().programScene())));
}

// Whatever the mode before the cleanup, the waiting panel shows its waiting
// text and nothing else (no stale preview, fixed-scene box or grid) until the
// next collection is ready, also across late updates and a switch of the view.
TEST_F(HostEventsTest, WhileWaitingOnlyTheWaitingTextShows)
{
	for (int mode : {3, 0, 2}) {
		SCOPED_TRACE(mode);
		chooseMode(mode);
		host().sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
		const auto expectWaiting = [&] {
			EXPECT_EQ(status(), waitingText);
			EXPECT_TRUE(dock.statusLabel->isVisible());
			EXPECT_FALSE(dock.preview->isVisible());
			EXPECT_FALSE(dock.fixedCombo->isVisible());
			EXPECT_FALSE(dock.grid->isVisible());
		};
		expectWaiting();
		host().sendEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED);
		processEvents();
		expectWaiting();
		leaveLivePreview();
		enterLivePreview();
		expectWaiting();

		host().sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
		processEvents();
		EXPECT_TRUE(dock.grid->isVisible()) << "the grid did not come back";
		EXPECT_FALSE(dock.statusLabel->isVisible());
	}
}

// The host checks for sources left over right after its cleanup event and the
// deferred deletions and posted calls that follow it: by then the panel must
// hold no reference and no showing count, whatever it showed. (A frame being
// drawn at that moment holds its scene until it ends, microseconds later.)
TEST_F(HostEventsTest, CleanupGivesBackEveryReferenceAtOnce)
{
	for (int mode : {3, 0, 1, 2}) {
		SCOPED_TRACE(mode);
		chooseMode(mode);
		processEvents();
		standin::waitFrames(2);
		ASSERT_GT(standin::outstanding().sourceRefs, 0);

		host().sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
		EXPECT_EQ(standin::outstanding().showing, 0) << standin::outstanding().describe();
		// Nothing posted runs meanwhile: only the graphics thread ends its frame.
		standin::waitFrames(2);
		EXPECT_EQ(standin::outstanding().sourceRefs, 0) << standin::outstanding().describe();

		host().sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
		processEvents();
	}
}

TEST_F(HostEventsTest, FinishedLoadingRestoresTheViewAtOnce)
{
	leaveLivePreview();
	setLivePreviewPreference(true);
	host().sendEvent(OBS_FRONTEND_EVENT_FINISHED_LOADING);
	EXPECT_TRUE(dock.dock->isVisible());
	EXPECT_FALSE(host().sceneList()->isVisible());
}

TEST_F(HostEventsTest, RowBurstsCoalesceIntoOneUpdateOnlyWhileLiveAndReady)
{
	QListWidget *list = host().sceneList();
	auto burst = [&] {
		for (int i = 0; i < 10; ++i)
			list->addItem(QStringLiteral("row %1").arg(i));
		const int before = updates();
		processEvents();
		const int after = updates();
		while (list->count() > int(host().scenes().size()))
			delete list->takeItem(list->count() - 1);
		processEvents();
		return after - before;
	};

	EXPECT_EQ(burst(), 1);

	leaveLivePreview();
	EXPECT_EQ(burst(), 0);

	enterLivePreview();
	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
	EXPECT_EQ(burst(), 0);
}

TEST_F(HostEventsTest, AnUpdateQueuedBeforeUnloadIsDropped)
{
	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	standin::renameSource(host().scenes().at(0), "Renamed before unload");
	host().unloadModule();
	const int before = frontendCalls();
	processEvents();
	EXPECT_EQ(frontendCalls(), before);
}

/* ---- Exit ------------------------------------------------------------------- */

TEST_F(HostEventsTest, AfterExitNothingReachesThePanelOrTheHost)
{
	long connectionsAtDeletion = -1;
	QObject::connect(dock.dock, &QObject::destroyed,
			 [&] { connectionsAtDeletion = standin::outstanding().signalConnections; });

	host().sendEvent(OBS_FRONTEND_EVENT_EXIT);
	EXPECT_TRUE(dock.dock.isNull());
	EXPECT_EQ(connectionsAtDeletion, 0) << "\"source_rename\" still connected while tearing down";
	EXPECT_TRUE(host().sceneList()->isVisible());
	EXPECT_TRUE(livePreviewPreference()) << "teardown stored the view as off";

	const int before = frontendCalls();
	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	host().sendEvent(OBS_FRONTEND_EVENT_EXIT);
	host().sendEvent(OBS_FRONTEND_EVENT_FINISHED_LOADING);
	standin::renameSource(host().scenes().at(0), "Renamed during exit");
	host().requestSave();
	processEvents();
	exitHost(); // saves, cleans up, exits and unloads: the module calls nothing
	EXPECT_EQ(frontendCalls(), before + 0);
}

// Renames arrive on other threads while the host exits; repeated, this must
// never crash, leak or touch a dock that is going away.
TEST_F(HostEventsTest, RenamesFromAnotherThreadRaceTheExit)
{
	for (int round = 0; round < 30; ++round) {
		if (round > 0) {
			restart();
			dock = findDock();
			ASSERT_TRUE(dock.complete());
			enterLivePreview();
		}
		obs_source_t *scene = standin::hostRef(host().scenes().at(0));
		std::atomic<bool> stop{false};
		std::thread renamer([&] {
			for (int i = 0; !stop; ++i)
				standin::renameSource(scene, i % 2 ? "Scene A" : "Scene B");
		});
		processEvents(2);
		exitHost();
		stop = true;
		renamer.join();
		processEvents();
		standin::hostRelease(scene);
	}
}

// Counts the queued calls delivered to an address where a deleted object
// lived, and swallows them before they reach freed memory.
class CallsToDeletedObject : public QObject {
public:
	explicit CallsToDeletedObject(const QObject *deleted) : deleted(deleted)
	{
		QCoreApplication::instance()->installEventFilter(this);
	}
	~CallsToDeletedObject() override { QCoreApplication::instance()->removeEventFilter(this); }
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (watched != deleted || event->type() != QEvent::MetaCall)
			return false;
		++calls;
		return true;
	}
	int calls = 0;

private:
	const QObject *deleted;
};

// The host deletes its main window, and the panel with it, before it exits or
// unloads the module: a rename from the user-interface thread or from any other
// thread must then post nothing at all, and the exit that follows is clean.
TEST_F(HostEventsTest, RenamesAfterTheHostDeletedThePanelReachNothing)
{
	obs_source_t *scene = standin::hostRef(host().scenes().at(0));
	const QObject *panel = dock.dock.data();
	delete host().mainWindow();
	processEvents();
	ASSERT_TRUE(dock.dock.isNull());

	CallsToDeletedObject posted(panel);
	const int before = frontendCalls();
	for (int i = 0; i < 20; ++i) {
		standin::renameSource(scene, i % 2 ? "Renamed here" : "Renamed back");
		std::thread renamer([scene, i] { standin::renameSource(scene, i % 2 ? "Renamed there" : "Back"); });
		renamer.join();
		processEvents(1);
	}
	processEvents();
	EXPECT_EQ(posted.calls, 0) << "renames posted to the deleted panel";
	EXPECT_EQ(frontendCalls(), before);
	standin::hostRelease(scene);
}
