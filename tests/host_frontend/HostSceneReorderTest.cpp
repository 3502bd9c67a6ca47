// Scenes reordered from outside the host, the host's own way: the scenes list
// found under the main window, its signals blocked around a take and an insert,
// its current item restored, then its own scenesReordered() signal. The host's
// order is its list's: the frontend API, the saved collection and the next
// start follow it, program and preview stay, and the Multiview is refreshed.

#include "FrontendHost.hpp"

#include <standin/Host.hpp>

#include <QListWidget>
#include <QMainWindow>

#include <obs.h>
#include <util/bmem.h>

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class HostSceneReorder : public FrontendHost {
protected:
	// The list as a plug-in finds it: by object name under the main window.
	QListWidget *scenesList() { return host().mainWindow()->findChild<QListWidget *>("scenes"); }

	// Moves one row as the real host's "move scene up/down" does: the list's
	// signals blocked while the item is taken and inserted and the current item
	// is restored. Tells no one.
	static void moveRowQuietly(QListWidget *list, int from, int to)
	{
		QListWidgetItem *current = list->currentItem();
		list->blockSignals(true);
		QListWidgetItem *item = list->takeItem(from);
		list->insertItem(to, item);
		list->setCurrentItem(current);
		list->blockSignals(false);
	}
};

std::vector<std::string> frontendScenes()
{
	obs_frontend_source_list list = {};
	obs_frontend_get_scenes(&list);
	std::vector<std::string> names;
	for (size_t i = 0; i < list.sources.num; ++i)
		names.push_back(nameOf(list.sources.array[i]));
	obs_frontend_source_list_free(&list);
	return names;
}

std::vector<std::string> frontendSceneNames()
{
	char **names = obs_frontend_get_scene_names();
	std::vector<std::string> result;
	for (char **name = names; name && *name; ++name)
		result.emplace_back(*name);
	bfree(names);
	return result;
}

TEST_F(HostSceneReorder, ScenesListIsASceneTreeWithItsReorderedSignal)
{
	QListWidget *list = scenesList();
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(list, host().sceneList());
	EXPECT_STREQ(list->metaObject()->className(), "SceneTree");
	EXPECT_GE(list->metaObject()->indexOfSignal("scenesReordered()"), 0);
}

TEST_F(HostSceneReorder, OrderFollowsTheListsItemsAndTheSignalRefreshesTheMultiviewOnce)
{
	QListWidget *list = scenesList();
	ASSERT_NE(list, nullptr);
	host().clearEventsSent();
	const int refreshes = host().multiviewRefreshes();

	moveRowQuietly(list, 0, 2); // the program scene, to the end

	const std::vector<std::string> moved{"Scene 2", "Scene 3", "Scene 1"};
	EXPECT_EQ(frontendScenes(), moved);
	EXPECT_EQ(frontendSceneNames(), moved);
	EXPECT_EQ(hostScenes(host()), moved);
	EXPECT_EQ(host().multiviewRefreshes(), refreshes) << "nothing told the Multiview yet";

	ASSERT_TRUE(announceReorder(list));
	processEvents();

	EXPECT_EQ(host().multiviewRefreshes(), refreshes + 1);
	EXPECT_EQ(frontendScenes(), moved);
	EXPECT_EQ(rowTexts(list), moved);
	EXPECT_EQ(takeName(obs_frontend_get_current_scene()), "Scene 1");
	ASSERT_NE(list->currentItem(), nullptr);
	EXPECT_EQ(list->currentItem()->text(), "Scene 1");
	EXPECT_THAT(events(host().eventsSent()), IsEmpty()) << "a reorder switches nothing and sends no event";
}

TEST_F(HostSceneReorder, HostsOwnEditsAfterwardsActOnTheNewOrder)
{
	QListWidget *list = scenesList();
	ASSERT_NE(list, nullptr);
	moveRowQuietly(list, 2, 0);
	ASSERT_TRUE(announceReorder(list));
	ASSERT_THAT(rowTexts(list), ElementsAre("Scene 3", "Scene 1", "Scene 2"));

	host().moveScene(1, 2);
	EXPECT_THAT(rowTexts(list), ElementsAre("Scene 3", "Scene 2", "Scene 1"));
	EXPECT_EQ(hostScenes(host()), rowTexts(list));
	EXPECT_EQ(frontendScenes(), rowTexts(list));

	host().removeScene(host().scene("Scene 2"));
	EXPECT_THAT(rowTexts(list), ElementsAre("Scene 3", "Scene 1"));
	EXPECT_EQ(frontendScenes(), rowTexts(list));
}

TEST_F(HostSceneReorder, StudioModeKeepsProgramAndPreview)
{
	host().setStudioMode(true);
	host().setPreviewScene(host().scene("Scene 3"));
	QListWidget *list = scenesList();
	ASSERT_NE(list, nullptr);
	processEvents();
	host().clearEventsSent();
	const int refreshes = host().multiviewRefreshes();

	moveRowQuietly(list, 2, 0); // the preview scene, to the top
	ASSERT_TRUE(announceReorder(list));
	moveRowQuietly(list, 1, 2); // the program scene, to the end
	ASSERT_TRUE(announceReorder(list));
	processEvents();

	EXPECT_THAT(frontendScenes(), ElementsAre("Scene 3", "Scene 2", "Scene 1"));
	EXPECT_EQ(takeName(obs_frontend_get_current_scene()), "Scene 1");
	EXPECT_EQ(takeName(obs_frontend_get_current_preview_scene()), "Scene 3");
	ASSERT_NE(list->currentItem(), nullptr);
	EXPECT_EQ(list->currentItem()->text(), "Scene 3") << "the list's current row is the preview";
	EXPECT_EQ(host().multiviewRefreshes(), refreshes + 2);
	EXPECT_THAT(events(host().eventsSent()), IsEmpty());
}

TEST_F(HostSceneReorder, HostsOwnAddMoveAndRemoveRefreshTheMultiviewOnceEach)
{
	const int refreshes = host().multiviewRefreshes();
	host().addScene("Fourth");
	EXPECT_EQ(host().multiviewRefreshes(), refreshes + 1);
	host().moveScene(3, 0);
	EXPECT_EQ(host().multiviewRefreshes(), refreshes + 2);
	host().removeScene(host().scene("Fourth"));
	EXPECT_EQ(host().multiviewRefreshes(), refreshes + 3);
}

TEST_F(HostSceneReorder, SavedCollectionAndTheNextStartKeepTheNewOrder)
{
	QListWidget *list = scenesList();
	ASSERT_NE(list, nullptr);
	moveRowQuietly(list, 0, 1);
	ASSERT_TRUE(announceReorder(list));

	obs_frontend_save();
	EXPECT_THAT(savedScenes(collectionFile()), ElementsAre("Scene 2", "Scene 1", "Scene 3"));

	restart();

	EXPECT_THAT(frontendScenes(), ElementsAre("Scene 2", "Scene 1", "Scene 3"));
	EXPECT_THAT(rowTexts(scenesList()), ElementsAre("Scene 2", "Scene 1", "Scene 3"));
	EXPECT_EQ(takeName(obs_frontend_get_current_scene()), "Scene 1");
}

} // namespace
