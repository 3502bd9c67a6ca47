// Renames a module makes with obs_source_set_name, on the user-interface thread
// or another: the host follows each as the real host's RenameSources does (the
// scene's list row and the Multiview at once on the user-interface thread, else
// on its next turn; the collection saved on a later turn, once for a burst) and
// sends no frontend event.

#include "FrontendHost.hpp"

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include <QListWidget>

#include <obs.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One case of the parameterised test below: `name` becomes the end of the test's name, and
// `otherThread` picks the thread that calls obs_source_set_name.
struct RenameThread {
	const char *name;
	bool otherThread;
};

class HostModuleRename : public FrontendHost, public ::testing::WithParamInterface<RenameThread> {};

TEST_P(HostModuleRename, ListMultiviewAndSavedCollectionFollowWithoutAnEvent)
{
	obs_source_t *scene = host().scene("Scene 2");
	const int refreshes = host().multiviewRefreshes();
	host().clearEventsSent();
	// No collection has been saved yet, so a file found later can only come from the rename.
	ASSERT_THAT(savedScenes(collectionFile()), ElementsAre("(no file)"));

	// The join completes the rename before anything is checked, so only the host's reaction to it
	// can still be outstanding.
	if (GetParam().otherThread)
		std::thread([scene] { obs_source_set_name(scene, "Interview"); }).join();
	else
		obs_source_set_name(scene, "Interview");

	// With a starting count of 5, a rename on this thread must give 6 here and the new row text;
	// one from the other thread must still give 5 and "Scene 2".
	const bool atOnce = !GetParam().otherThread;
	EXPECT_EQ(nameOf(scene), "Interview");
	EXPECT_EQ(host().sceneList()->item(1)->text().toStdString(), atOnce ? "Interview" : "Scene 2");
	EXPECT_EQ(host().multiviewRefreshes(), refreshes + (atOnce ? 1 : 0));
	EXPECT_THAT(savedScenes(collectionFile()), ElementsAre("(no file)")) << "saved before a later turn";

	processEvents();
	EXPECT_THAT(rowTexts(host().sceneList()), ElementsAre("Scene 1", "Interview", "Scene 3"));
	// The total is the same in both cases: the user-interface thread already had its one refresh,
	// so this turn must add none, while the other thread's refresh arrives here.
	EXPECT_EQ(host().multiviewRefreshes(), refreshes + 1);
	EXPECT_THAT(host().multiviewScenes(), ElementsAre("Scene 1", "Interview", "Scene 3"));
	EXPECT_THAT(savedScenes(collectionFile()), ElementsAre("Scene 1", "Interview", "Scene 3"));
	EXPECT_THAT(events(host().eventsSent()), IsEmpty());

	restart();
	EXPECT_THAT(hostScenes(host()), ElementsAre("Scene 1", "Interview", "Scene 3"));
}

INSTANTIATE_TEST_SUITE_P(, HostModuleRename,
			 ::testing::Values(RenameThread{"OnTheUiThread", false}, RenameThread{"OnAnotherThread", true}),
			 [](const ::testing::TestParamInfo<RenameThread> &info) {
				 // The suite has no prefix of its own, so this name alone tells the two cases
				 // apart in the test's name.
				 return std::string(info.param.name);
			 });

using HostRename = FrontendHost;

TEST_F(HostRename, ABurstOfRenamesIsSavedOnceAndAnInputsRenameLeavesTheMultiview)
{
	CallbackRecorder recorder;
	recorder.registerBoth();
	obs_source_t *input = standin::createInput("Camera");
	const int refreshes = host().multiviewRefreshes();

	obs_source_set_name(host().scene("Scene 1"), "Opening");
	obs_source_set_name(host().scene("Scene 3"), "Closing");
	obs_source_set_name(input, "Webcam");
	// Two of the three renames are of scenes, hence two refreshes, counted before any event is
	// processed.
	EXPECT_EQ(host().multiviewRefreshes(), refreshes + 2) << "the input's rename refreshed the Multiview";
	processEvents();

	// Three renames came before the single turn, yet only one save may be recorded.
	EXPECT_EQ(std::count(recorder.entries.begin(), recorder.entries.end(), "save true"), 1);
	EXPECT_THAT(savedScenes(collectionFile()), ElementsAre("Opening", "Scene 2", "Closing"));
	EXPECT_EQ(host().multiviewRefreshes(), refreshes + 2);

	obs_source_set_name(input, "Camera");
	processEvents();
	// The recorder was not cleared, so 2 is the burst's save plus one for this rename.
	EXPECT_EQ(std::count(recorder.entries.begin(), recorder.entries.end(), "save true"), 2)
		<< "an input's rename alone saves too";
	standin::hostRelease(input);
}

} // namespace
