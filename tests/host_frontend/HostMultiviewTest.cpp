// The scenes the host's Multiview shows: host order, no more than the default
// layout's eight, without those whose private settings say "show_in_multiview"
// false (default true), read again at each refresh (at start, at the list's
// scenesReordered(), at the host's own edits and at renames). The setting is
// kept in the collection with its scene, through a rename and a restart.

#include "FrontendHost.hpp"

#include <standin/Host.hpp>

#include <QListWidget>

#include <obs.hpp>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

using HostMultiview = FrontendHost;

void showInMultiview(obs_source_t *scene, bool show)
{
	OBSDataAutoRelease settings = obs_source_get_private_settings(scene);
	obs_data_set_bool(settings, "show_in_multiview", show);
}

bool shownSetting(obs_source_t *scene)
{
	OBSDataAutoRelease settings = obs_source_get_private_settings(scene);
	return obs_data_get_bool(settings, "show_in_multiview");
}

TEST_F(HostMultiview, AHiddenSceneLeavesAtTheNextRefreshAndStaysOutAfterARenameAndARestart)
{
	EXPECT_THAT(host().multiviewScenes(), ElementsAre("Scene 1", "Scene 2", "Scene 3")) << "at start";

	showInMultiview(host().scene("Scene 2"), false);
	EXPECT_THAT(host().multiviewScenes(), ElementsAre("Scene 1", "Scene 2", "Scene 3")) << "before a refresh";
	ASSERT_TRUE(announceReorder(host().sceneList()));
	EXPECT_THAT(host().multiviewScenes(), ElementsAre("Scene 1", "Scene 3"));

	obs_source_set_name(host().scene("Scene 2"), "Backstage");
	restart();

	ASSERT_THAT(hostScenes(host()), ElementsAre("Scene 1", "Backstage", "Scene 3"));
	EXPECT_THAT(host().multiviewScenes(), ElementsAre("Scene 1", "Scene 3"));
	EXPECT_FALSE(shownSetting(host().scene("Backstage")));
	EXPECT_TRUE(shownSetting(host().scene("Scene 1"))) << "the Multiview's default";

	showInMultiview(host().scene("Backstage"), true);
	ASSERT_TRUE(announceReorder(host().sceneList()));
	EXPECT_THAT(host().multiviewScenes(), ElementsAre("Scene 1", "Backstage", "Scene 3"));
}

TEST_F(HostMultiview, ShowsTheFirstEightShownScenesAndFollowsTheHostsEdits)
{
	for (int n = 4; n <= 10; ++n)
		host().addScene("Scene " + std::to_string(n));
	EXPECT_THAT(host().multiviewScenes(), ElementsAre("Scene 1", "Scene 2", "Scene 3", "Scene 4", "Scene 5",
							  "Scene 6", "Scene 7", "Scene 8"));

	showInMultiview(host().scene("Scene 1"), false);
	host().removeScene(host().scene("Scene 5"));
	EXPECT_THAT(host().multiviewScenes(), ElementsAre("Scene 2", "Scene 3", "Scene 4", "Scene 6", "Scene 7",
							  "Scene 8", "Scene 9", "Scene 10"));

	host().moveScene(8, 1); // "Scene 10" below "Scene 1"
	EXPECT_THAT(host().multiviewScenes(), ElementsAre("Scene 10", "Scene 2", "Scene 3", "Scene 4", "Scene 6",
							  "Scene 7", "Scene 8", "Scene 9"));
}

} // namespace
