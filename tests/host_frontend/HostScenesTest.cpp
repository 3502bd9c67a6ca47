// Program and preview scenes, studio mode, the scene list and its rows, and
// renames from any thread, as the frontend calls and events show them.

#include "FrontendHost.hpp"

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include <QListWidget>
#include <QSignalSpy>

#include <obs.h>

#include <gmock/gmock.h>

#include <thread>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using HostScenes = FrontendHost;

TEST_F(HostScenes, ProgramSwitchSendsSceneChangedAtOnceAndTransitionStoppedLater)
{
	obs_source_t *second = host().scene("Scene 2");
	host().clearEventsSent();

	obs_frontend_set_current_scene(second);

	// Only the scene change is sent inside the call; the end of the transition needs a turn of the
	// event loop, so it must be missing here and present after processEvents().
	EXPECT_THAT(events(host().eventsSent()), ElementsAre("scene changed"));
	EXPECT_EQ(takeName(obs_frontend_get_current_scene()), "Scene 2");
	EXPECT_EQ(host().sceneList()->currentItem()->text(), "Scene 2");
	processEvents();
	EXPECT_THAT(events(host().eventsSent()), ElementsAre("scene changed", "transition stopped"));
}

TEST_F(HostScenes, TransitionPendingAtExitIsDropped)
{
	// This leaves a "transition stopped" waiting, since no events are processed before the host
	// exits. Had it survived, the turn after exitHost() would put it behind "exit" in the list.
	obs_frontend_set_current_scene(host().scene("Scene 3"));
	exitHost();
	processEvents();
	EXPECT_EQ(events(host().eventsSent()).back(), "exit");
}

TEST_F(HostScenes, StudioModeOwnsThePreviewScene)
{
	host().clearEventsSent();

	// Outside studio mode there is no preview scene and it cannot be set.
	EXPECT_EQ(obs_frontend_get_current_preview_scene(), nullptr);
	// The call is ignored outside studio mode: it sends no event, and the preview chosen here does
	// not come back when studio mode starts, which opens on "Scene 1".
	obs_frontend_set_current_preview_scene(host().scene("Scene 3"));
	EXPECT_TRUE(host().eventsSent().empty());

	obs_frontend_set_preview_program_mode(true);
	EXPECT_TRUE(obs_frontend_preview_program_mode_active());
	EXPECT_EQ(takeName(obs_frontend_get_current_preview_scene()), "Scene 1") << "studio mode starts on the program";

	obs_frontend_set_current_preview_scene(host().scene("Scene 3"));
	EXPECT_EQ(takeName(obs_frontend_get_current_preview_scene()), "Scene 3");
	EXPECT_EQ(takeName(obs_frontend_get_current_scene()), "Scene 1");
	EXPECT_EQ(host().sceneList()->currentItem()->text(), "Scene 3") << "the list follows the preview";

	obs_frontend_set_preview_program_mode(false);
	EXPECT_FALSE(obs_frontend_preview_program_mode_active());
	EXPECT_EQ(obs_frontend_get_current_preview_scene(), nullptr);
	// One "preview changed" for the whole test: it belongs to the switch to "Scene 3". Neither the
	// ignored call nor the preview that studio mode picks on starting sends one.
	EXPECT_THAT(events(host().eventsSent()), ElementsAre("studio on", "preview changed", "studio off"));
}

TEST_F(HostScenes, GetScenesHandsOutNewReferencesInHostOrder)
{
	// Moving the last scene to the top makes the host's order differ from the initial one, so a
	// list in the initial order would fail.
	host().moveScene(2, 0);
	obs_frontend_source_list list = {};
	obs_frontend_get_scenes(&list);

	std::vector<std::string> names;
	for (size_t i = 0; i < list.sources.num; ++i) {
		names.push_back(nameOf(list.sources.array[i]));
		// The test holds no other reference to these scenes, so a count of 1 is the one the list
		// brought; freeing the list must return the outstanding total to 0.
		EXPECT_EQ(standin::clientRefCount(list.sources.array[i]), 1);
	}
	EXPECT_THAT(names, ElementsAre("Scene 3", "Scene 1", "Scene 2"));
	obs_frontend_source_list_free(&list);
	EXPECT_EQ(standin::outstanding().sourceRefs, 0);
}

// One edit of the scene list, with the number of row signals it must cause in the model and the
// rows that must remain. `name` becomes the end of the test's name.
struct ListEdit {
	const char *name;
	std::function<void(standin::Host &)> edit;
	int inserted, removed, moved;
	std::vector<std::string> rows;
};

class SceneListEdits : public HostScenes, public ::testing::WithParamInterface<ListEdit> {};

TEST_P(SceneListEdits, ReachTheListModelAsRowSignals)
{
	// The spies watch the model rather than the widget, and are connected before the edit, so they
	// count exactly what the edit causes.
	QAbstractItemModel *model = host().sceneList()->model();
	QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
	QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
	QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
	QSignalSpy reset(model, &QAbstractItemModel::modelReset);
	host().clearEventsSent();

	GetParam().edit(host());

	EXPECT_EQ(inserted.count(), GetParam().inserted);
	EXPECT_EQ(removed.count(), GetParam().removed);
	EXPECT_EQ(moved.count(), GetParam().moved);
	// Refilling the list through a model reset could end with the right rows, but a listener that
	// tracks single rows would lose its place.
	EXPECT_EQ(reset.count(), 0);
	EXPECT_THAT(rowTexts(host().sceneList()), ElementsAreArray(GetParam().rows));
	EXPECT_THAT(hostScenes(host()), ElementsAreArray(GetParam().rows));
	// Only the last event is compared, so an edit may send others before it.
	EXPECT_EQ(events(host().eventsSent()).back(), "scene list changed");
}

// The second argument of moveScene is the row where the scene ends up: moveScene(0, 2) turns 1, 2,
// 3 into 2, 3, 1. A move must show as one moved row, not as a removal and an insertion, and a
// rename as none of the three.
INSTANTIATE_TEST_SUITE_P(, SceneListEdits,
			 ::testing::Values(ListEdit{"Add",
						    [](standin::Host &h) { h.addScene("New"); },
						    1,
						    0,
						    0,
						    {"Scene 1", "Scene 2", "Scene 3", "New"}},
					   ListEdit{"Remove",
						    [](standin::Host &h) { h.removeScene(h.scene("Scene 2")); },
						    0,
						    1,
						    0,
						    {"Scene 1", "Scene 3"}},
					   ListEdit{"MoveDown",
						    [](standin::Host &h) { h.moveScene(0, 2); },
						    0,
						    0,
						    1,
						    {"Scene 2", "Scene 3", "Scene 1"}},
					   ListEdit{"MoveUp",
						    [](standin::Host &h) { h.moveScene(2, 1); },
						    0,
						    0,
						    1,
						    {"Scene 1", "Scene 3", "Scene 2"}},
					   ListEdit{
						   "Rename",
						   [](standin::Host &h) { h.renameScene(h.scene("Scene 3"), "Third"); },
						   0,
						   0,
						   0,
						   {"Scene 1", "Scene 2", "Third"}}),
			 [](const ::testing::TestParamInfo<ListEdit> &info) { return std::string(info.param.name); });

TEST_F(HostScenes, RemovingTheProgramSceneSwitchesToItsNeighbour)
{
	// The test takes its own reference so that the source outlives its removal from the host and
	// can still be asked whether it was removed; it is given back at the end.
	obs_source_t *first = standin::clientRef(host().scene("Scene 1"));
	host().clearEventsSent();

	host().removeScene(first);

	EXPECT_TRUE(obs_source_removed(first));
	EXPECT_EQ(takeName(obs_frontend_get_current_scene()), "Scene 2");
	// The order matters: the program has already moved to "Scene 2" when listeners hear that the
	// list changed.
	EXPECT_THAT(events(host().eventsSent()), ElementsAre("scene changed", "scene list changed"));
	obs_source_release(first);
}

// Notes the thread on which the rename signal arrived and the name it carried. The fields have no
// lock, so they may be read only after the renaming thread has been joined.
struct RenameWitness {
	std::thread::id thread;
	std::string newName;
	static void onRename(void *data, calldata_t *cd)
	{
		auto *self = static_cast<RenameWitness *>(data);
		self->thread = std::this_thread::get_id();
		// The name is copied into the string because the call data belongs to the signal and need
		// not outlast this callback.
		self->newName = calldata_string(cd, "new_name");
	}
};

TEST_F(HostScenes, RenameFromAnotherThreadRenamesThereAndUpdatesTheListOnTheUiThread)
{
	obs_source_t *scene = host().scene("Scene 2");
	RenameWitness witness;
	signal_handler_t *handler = obs_get_signal_handler();
	signal_handler_connect(handler, "source_rename", &RenameWitness::onRename, &witness);
	host().clearEventsSent();

	std::thread renamer([&]() { host().renameScene(scene, "Elsewhere"); });
	// The id has to be taken before join(), since a joined std::thread reports only the empty id.
	const std::thread::id renamerId = renamer.get_id();
	renamer.join();

	EXPECT_EQ(witness.thread, renamerId);
	EXPECT_EQ(witness.newName, "Elsewhere");
	EXPECT_EQ(nameOf(scene), "Elsewhere");
	// The source already has its new name while the row keeps the old one: the list's update waits
	// for this thread's next turn, and so does the event.
	EXPECT_EQ(host().sceneList()->item(1)->text(), "Scene 2") << "the list was touched off the UI thread";
	EXPECT_TRUE(host().eventsSent().empty());

	processEvents();
	EXPECT_EQ(host().sceneList()->item(1)->text(), "Elsewhere");
	EXPECT_THAT(events(host().eventsSent()), ElementsAre("scene list changed"));
	// The witness lives on this test's stack, so it must be disconnected before the test returns.
	signal_handler_disconnect(handler, "source_rename", &RenameWitness::onRename, &witness);
}

TEST_F(HostScenes, FrontendCallOffTheUiThreadIsReportedAndDoesNothing)
{
	// A non-null start value that is never dereferenced; without it, a null answer could not be
	// told from a call that left the variable alone.
	obs_source_t *answer = reinterpret_cast<obs_source_t *>(1);
	std::thread([&]() { answer = obs_frontend_get_current_scene(); }).join();

	EXPECT_EQ(answer, nullptr);
	EXPECT_EQ(standin::Host::threadViolations(), 1);
	EXPECT_THAT(logWith({"[standin] thread"}),
		    ElementsAre("[standin] thread: obs_frontend_get_current_scene called off the UI thread"));
	// The violation was deliberate, so it is cleared rather than left in the count.
	standin::Host::resetThreadViolations();
}

} // namespace
