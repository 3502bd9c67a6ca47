// Start-up, exit and collection switches in the real host's order, and the
// order in which the frontend runs its callbacks.

#include "FrontendHost.hpp"

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include <QMainWindow>
#include <QPointer>

#include <util/base.h>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Loads the small test module of host_obs, which logs each entry point the
// host calls, so that the module's load and unload show in the same log as the
// callbacks.
class HostWithTestModule : public FrontendHost {
protected:
	// The shape hook must be set before the parent's SetUp starts the host. Because the recorder
	// registers inside it, before the module loads, it also catches the load call for the first
	// collection, which a registration after SetUp would miss.
	void SetUp() override
	{
		shape = [this](QMainWindow *window) {
			blog(LOG_INFO, "[order] window built");
			// The recorder runs its hook after logging the entry, so "window shown" lands just
			// behind "event finished loading". The QPointer turns null when the window is
			// destroyed, so later events don't reach a dead window.
			recorder.eventHook = [window = QPointer<QMainWindow>(window)](obs_frontend_event event) {
				if (event == OBS_FRONTEND_EVENT_FINISHED_LOADING && window && window->isVisible())
					blog(LOG_INFO, "[order] window shown");
			};
			recorder.registerBoth();
		};
		FrontendHost::SetUp();
	}

	standin::HostOptions hostOptions() override
	{
		// The parent clears the module paths, so they are filled in again on top of its options.
		standin::HostOptions options = FrontendHost::hostOptions();
		options.modulePath = HOST_OBS_TEST_MODULE;
		options.moduleDataPath = configDir();
		return options;
	}

	static std::vector<std::string> order()
	{
		std::vector<std::string> lines;
		for (std::string line : logWith({"[order]", "[recorder]", "[test-module]"})) {
			// Only the entry point's name of the module's lines.
			if (line.rfind("[test-module]", 0) == 0)
				line = line.substr(0, line.find(' ', sizeof("[test-module]")));
			lines.push_back(line);
		}
		return lines;
	}

	// Its address is registered with the host, so it is a member that lives through both start and
	// exit.
	CallbackRecorder recorder;
};

TEST_F(HostWithTestModule, StartsUpInTheRealHostsOrder)
{
	ASSERT_TRUE(moduleLoaded());
	EXPECT_THAT(order(),
		    ElementsAre("[order] window built", "[test-module] set_locale", "[test-module] load",
				"[recorder] save false", "[recorder] event finished loading", "[order] window shown"));
	// The save call appears in the log but not here, because saves reach their own callbacks and
	// are not events.
	EXPECT_THAT(events(host().eventsSent()), ElementsAre("finished loading"));
}

TEST_F(HostWithTestModule, ExitsInTheRealHostsOrderAndForgetsTheModulesCallbacks)
{
	// The QPointer shows whether exitHost deleted the window. Log and entries are emptied so that
	// the lines from the start don't count.
	QPointer<QMainWindow> window = host().mainWindow();
	standin::clearLog();
	recorder.entries.clear();

	exitHost();

	EXPECT_THAT(order(), ElementsAre("[recorder] save true", "[recorder] event scripting shutdown",
					 "[recorder] event collection cleanup", "[recorder] event exit",
					 "[test-module] unload", "[test-module] free_locale"));
	EXPECT_TRUE(window.isNull()) << "the main window outlived the exit";
	EXPECT_EQ(host().eventCallbackCount(), 0);
	EXPECT_EQ(host().saveCallbackCount(), 0);
	EXPECT_EQ(obs_frontend_get_main_window(), nullptr);

	// The four entries are the save and the three events of the exit. An event sent now must not
	// add a fifth.
	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	EXPECT_EQ(recorder.entries.size(), 4u) << "a callback ran after exit";
}

using HostCallbacks = FrontendHost;

TEST_F(HostCallbacks, RunNewestRegisteredFirst)
{
	CallbackRecorder a("A "), b("B "), c("C ");
	a.registerBoth();
	b.registerBoth();
	c.registerBoth();
	b.registerBoth(); // a second registration of the same pair is ignored
	EXPECT_EQ(host().eventCallbackCount(), 3);
	standin::clearLog();

	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	obs_frontend_save();

	EXPECT_THAT(logWith({"[recorder]"}),
		    ElementsAre("[recorder] C event scene changed", "[recorder] B event scene changed",
				"[recorder] A event scene changed", "[recorder] C save true", "[recorder] B save true",
				"[recorder] A save true"));
}

TEST_F(HostCallbacks, CallbackRemovedDuringADispatchIsNotCalledByIt)
{
	CallbackRecorder a("A "), b("B "), c("C ");
	a.registerBoth();
	b.registerBoth();
	c.registerBoth();
	// The newest registration runs first, so c removes a before its turn comes. The recorder b,
	// between the two, must still be called, and two registrations remain.
	c.eventHook = [&a](obs_frontend_event) { a.unregisterBoth(); };

	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);

	EXPECT_THAT(c.entries, ElementsAre("C event scene changed"));
	EXPECT_THAT(b.entries, ElementsAre("B event scene changed"));
	EXPECT_TRUE(a.entries.empty());
	EXPECT_EQ(host().eventCallbackCount(), 2);
}

TEST_F(HostCallbacks, CollectionSwitchCleansUpThenLoadsThenAnnounces)
{
	CallbackRecorder recorder;
	recorder.registerBoth();
	// The extra reference keeps the old scene readable after the host has dropped it, so it can
	// still be asked whether it was removed. It is given back at the end of the test.
	obs_source_t *oldScene = standin::clientRef(host().scenes().front());
	std::vector<std::string> scenesAtCleanup, scenesAtLoad;
	// Collects uuids, since scenes of two collections may carry the same name. The strings are
	// copied before the list is freed along with its references.
	auto sceneNames = [](std::vector<std::string> &into) {
		obs_frontend_source_list list = {};
		obs_frontend_get_scenes(&list);
		for (size_t i = 0; i < list.sources.num; ++i)
			into.push_back(obs_source_get_uuid(list.sources.array[i]));
		obs_frontend_source_list_free(&list);
	};
	recorder.eventHook = [&](obs_frontend_event event) {
		if (event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP)
			sceneNames(scenesAtCleanup);
	};
	recorder.saveHook = [&](obs_data_t *, bool saving) {
		if (!saving)
			sceneNames(scenesAtLoad);
	};
	const std::string oldUuid = obs_source_get_uuid(oldScene);
	host().clearEventsSent();

	host().switchCollection("Second");

	// The old collection is saved before the cleanup event and the new one is loaded after it, so
	// "save true" and "save false" stand on either side of the cleanup.
	EXPECT_THAT(recorder.entries, ElementsAre("event collection changing", "save true", "event collection cleanup",
						  "save false", "event collection changed"));
	EXPECT_THAT(events(host().eventsSent()),
		    ElementsAre("collection changing", "collection cleanup", "collection changed"));
	EXPECT_EQ(host().currentCollection(), "Second");
	// The size is asserted first because front() on an empty vector is undefined. Finding the old
	// uuid here shows that the old scenes still existed during the cleanup event.
	ASSERT_EQ(scenesAtCleanup.size(), 3u);
	EXPECT_EQ(scenesAtCleanup.front(), oldUuid) << "the old scenes were gone before the cleanup event";
	ASSERT_EQ(scenesAtLoad.size(), 3u);
	EXPECT_NE(scenesAtLoad.front(), oldUuid) << "the new collection's scenes were not there at its load";
	EXPECT_TRUE(obs_source_removed(oldScene));
	obs_source_release(oldScene);
}

} // namespace
