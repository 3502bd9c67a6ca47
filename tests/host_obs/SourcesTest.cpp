// Source references, the client accounting, the showing log, private settings
// and the lookup by name.
#include <standin/ObsStandin.hpp>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Shared by the whole file, because onDestroy is connected with a null param. A test that uses it
// has to clear it first.
std::vector<std::string> destroyed;

// Stores a copy of the name, taken while the source can still be read during its own destroy
// signal.
void onDestroy(void *, calldata_t *data)
{
	auto *source = static_cast<obs_source_t *>(calldata_ptr(data, "source"));
	destroyed.push_back(obs_source_get_name(source));
}

} // namespace

TEST(Sources, CountReachingZeroDestroysAndRefusesNewReferences)
{
	destroyed.clear();
	signal_handler_connect(obs_get_signal_handler(), "source_destroy", onDestroy, nullptr);

	obs_source_t *scene = standin::createScene("Doomed");
	// Copied, since it is needed for a lookup after the source is destroyed.
	std::string uuid = obs_source_get_uuid(scene);
	// Returns the same pointer with the count raised: the host's 1 from creation plus this one
	// makes 2.
	obs_source_t *client = obs_source_get_ref(scene);
	ASSERT_EQ(client, scene);
	EXPECT_EQ(standin::refCount(scene), 2);

	// The host lets go first, so the client's reference alone keeps the source alive and its
	// release is what destroys it.
	standin::hostRelease(scene);
	EXPECT_TRUE(destroyed.empty());
	obs_source_release(client);
	EXPECT_EQ(destroyed, std::vector<std::string>{"Doomed"});

	EXPECT_EQ(standin::refCount(scene), 0);
	EXPECT_EQ(obs_source_get_ref(scene), nullptr);
	EXPECT_EQ(standin::hostRef(scene), nullptr);
	EXPECT_EQ(obs_get_source_by_uuid(uuid.c_str()), nullptr);
	EXPECT_EQ(standin::refCount(scene), 0);

	signal_handler_disconnect(obs_get_signal_handler(), "source_destroy", onDestroy, nullptr);
}

TEST(Sources, ClientReferencesAreAccountedUntilReleased)
{
	obs_source_t *scene = standin::createScene("Counted");
	long before = standin::outstanding().sourceRefs;

	obs_source_t *byUuid = obs_get_source_by_uuid(obs_source_get_uuid(scene));
	obs_source_t *byRef = obs_source_get_ref(scene);
	obs_source_t *handed = standin::clientRef(scene);
	// A host reference raises the total but not the client's share: 1 from creation, 3 for the
	// client and this 1 make 5, of which 3 are the client's.
	standin::hostRef(scene);
	EXPECT_EQ(byUuid, scene);
	EXPECT_EQ(standin::clientRefCount(scene), 3);
	EXPECT_EQ(standin::refCount(scene), 5);
	standin::Outstanding held = standin::outstanding();
	EXPECT_EQ(held.sourceRefs, before + 3);
	EXPECT_FALSE(held.clean());
	EXPECT_NE(held.describe().find("source references: " + std::to_string(held.sourceRefs)), std::string::npos);

	for (obs_source_t *source : {byUuid, byRef, handed})
		obs_source_release(source);
	EXPECT_EQ(standin::clientRefCount(scene), 0);
	EXPECT_EQ(standin::outstanding().sourceRefs, before);

	// Two releases, one for the creation and one for the hostRef above.
	standin::hostRelease(scene);
	standin::hostRelease(scene);
}

TEST(Sources, ConcurrentReferencesKeepAnExactCount)
{
	// The host's reference is held throughout, so the count cannot touch zero while the threads
	// take and return 80000 references. A lost update would leave it at something other than 1.
	obs_source_t *scene = standin::createScene("Shared");
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([scene] {
			for (int i = 0; i < 20000; i++)
				obs_source_release(obs_source_get_ref(scene));
		});
	}
	for (auto &thread : threads)
		thread.join();
	EXPECT_EQ(standin::refCount(scene), 1);
	EXPECT_EQ(standin::clientRefCount(scene), 0);
	standin::hostRelease(scene);
}

TEST(Sources, RemovedSourcesStayFindableUntilDestroyed)
{
	obs_source_t *scene = standin::createScene("Removed");
	standin::removeSource(scene);
	// Removal alone destroys nothing: the host's reference is still held, so the lookup by uuid
	// succeeds.
	obs_source_t *found = obs_get_source_by_uuid(obs_source_get_uuid(scene));
	EXPECT_EQ(found, scene);
	EXPECT_TRUE(obs_source_removed(found));
	obs_source_release(found);
	standin::hostRelease(scene);
}

TEST(Sources, PrivateSettingsAreOneObjectMadeOnDemandAndGivenBackWithTheSource)
{
	const long before = standin::outstanding().dataObjects;
	obs_source_t *scene = standin::createScene("Private");
	EXPECT_EQ(standin::outstanding().dataObjects, before) << "made before anyone asked";

	obs_data_t *first = obs_source_get_private_settings(scene);
	ASSERT_NE(first, nullptr);
	obs_data_set_bool(first, "show_in_multiview", false);
	// Gives back only the caller's reference. The source holds its own, so the second request
	// yields the same object and one data object stays counted.
	obs_data_release(first);
	obs_data_t *again = obs_source_get_private_settings(scene);
	EXPECT_EQ(again, first);
	EXPECT_FALSE(obs_data_get_bool(again, "show_in_multiview"));
	obs_data_release(again);
	EXPECT_EQ(standin::outstanding().dataObjects, before + 1) << "the source keeps its settings";

	standin::hostRelease(scene);
	EXPECT_EQ(standin::outstanding().dataObjects, before) << "the destroyed source kept its settings";
	// Cleared so that the error checked below comes from asking a destroyed source.
	standin::clearLog();
	EXPECT_EQ(obs_source_get_private_settings(scene), nullptr);
	ASSERT_FALSE(standin::logLines().empty());
	EXPECT_EQ(standin::logLines().back().level, LOG_ERROR);
	EXPECT_EQ(obs_source_get_private_settings(nullptr), nullptr);
}

TEST(Sources, PrivateSettingsAskedForOnManyThreadsAtOnceAreOneObject)
{
	const long before = standin::outstanding().dataObjects;
	obs_source_t *scene = standin::createScene("Private everywhere");
	// Sized before the threads start, because each thread writes through a reference to its
	// element and growing the vector would invalidate it.
	std::vector<obs_data_t *> got(8, nullptr);
	std::vector<std::thread> threads;
	for (obs_data_t *&settings : got)
		threads.emplace_back([scene, &settings] { settings = obs_source_get_private_settings(scene); });
	for (auto &thread : threads)
		thread.join();
	for (obs_data_t *settings : got) {
		EXPECT_EQ(settings, got.front());
		// Each of the eight calls handed out a reference of its own, so all eight are released,
		// though they name one object. The source's own reference then keeps the count at before +
		// 1.
		obs_data_release(settings);
	}
	EXPECT_EQ(standin::outstanding().dataObjects, before + 1);
	standin::hostRelease(scene);
	EXPECT_EQ(standin::outstanding().dataObjects, before);
}

// What a collection's load does: the loaded object is the one handed out from then on.
TEST(Sources, PrivateSettingsSetByTheHostAreHandedOut)
{
	obs_source_t *scene = standin::createScene("Loaded");
	obs_data_t *loaded = obs_data_create_from_json(R"({"show_in_multiview": false})");
	standin::setPrivateSettings(scene, loaded);
	// The source holds its own reference by now, so the object outlives this release and can be
	// compared below.
	obs_data_release(loaded);
	obs_data_t *settings = obs_source_get_private_settings(scene);
	EXPECT_EQ(settings, loaded);
	EXPECT_FALSE(obs_data_get_bool(settings, "show_in_multiview"));
	obs_data_release(settings);
	standin::hostRelease(scene);
}

// As libobs: one name table for scenes, which a removed scene leaves, and one
// for the other sources, which they leave when destroyed; inputs first.
TEST(Sources, GetByNameHandsOutANewClientReferenceToTheSourceOfThatName)
{
	// The source found for a name, or null; its reference given back at once.
	auto found = [](const char *name) {
		// The pointer is returned after its reference is gone, so callers may only compare it. The
		// release also runs for names that are not found and has to accept null.
		obs_source_t *source = obs_get_source_by_name(name);
		obs_source_release(source);
		return source;
	};
	obs_source_t *scene = standin::createScene("Found scene");
	obs_source_t *removedScene = standin::createScene("Removed scene");
	obs_source_t *removedInput = standin::createInput("Removed input");
	// A scene and an input can both be called "Twin" because they are in separate tables. The
	// input is found first, and the scene shows up once the input is destroyed.
	obs_source_t *sceneTwin = standin::createScene("Twin");
	obs_source_t *inputTwin = standin::createInput("Twin");
	standin::removeSource(removedScene);
	standin::removeSource(removedInput);
	const long before = standin::outstanding().sourceRefs;

	// Held for a moment instead of going through found, so that the client's reference can be seen
	// in both counts.
	obs_source_t *reference = obs_get_source_by_name("Found scene");
	EXPECT_EQ(reference, scene);
	EXPECT_EQ(standin::clientRefCount(scene), 1);
	EXPECT_EQ(standin::outstanding().sourceRefs, before + 1);
	obs_source_release(reference);
	EXPECT_EQ(standin::outstanding().sourceRefs, before);

	EXPECT_EQ(found("found scene"), nullptr) << "names are matched exactly";
	EXPECT_EQ(found(nullptr), nullptr);
	EXPECT_EQ(found("Removed scene"), nullptr);
	EXPECT_EQ(found("Removed input"), removedInput) << "an input is in its table until destroyed";
	EXPECT_EQ(found("Twin"), inputTwin);
	standin::hostRelease(inputTwin);
	EXPECT_EQ(found("Twin"), sceneTwin);

	// The rename has to move the table entry: the old name stops matching and the new one finds
	// the same source.
	obs_source_set_name(scene, "Renamed scene");
	EXPECT_EQ(found("Found scene"), nullptr);
	EXPECT_EQ(found("Renamed scene"), scene);
	standin::hostRelease(scene);
	EXPECT_EQ(found("Renamed scene"), nullptr) << "a destroyed source";
	EXPECT_EQ(standin::outstanding().sourceRefs, before);

	// The other two, scene and inputTwin, were already released above.
	for (obs_source_t *source : {removedScene, removedInput, sceneTwin})
		standin::hostRelease(source);
}

TEST(Sources, KindsAndSizes)
{
	obs_source_t *scene = standin::createScene("Wide", 2560, 1080);
	obs_source_t *input = standin::createInput("Camera");
	EXPECT_TRUE(obs_source_is_scene(scene));
	EXPECT_FALSE(obs_source_is_scene(input));
	EXPECT_EQ(obs_source_get_width(scene), 2560u);
	standin::setSourceSize(scene, 1280, 720);
	EXPECT_EQ(obs_source_get_width(scene), 1280u);
	EXPECT_EQ(obs_source_get_height(scene), 720u);
	EXPECT_STRNE(obs_source_get_uuid(scene), obs_source_get_uuid(input));
	// The uuid has to come as bare text, without enclosing braces.
	EXPECT_EQ(std::string(obs_source_get_uuid(scene)).find('{'), std::string::npos);
	standin::hostRelease(scene);
	standin::hostRelease(input);
}

TEST(Sources, ShowingLogRecordsEveryCallInOrder)
{
	obs_source_t *a = standin::createScene("A");
	obs_source_t *b = standin::createScene("B");
	// Leaves only this test's calls in the log, so its entries can be compared by index.
	standin::clearShowingLog();
	long before = standin::outstanding().showing;

	obs_source_inc_showing(a);
	obs_source_inc_showing(b);
	obs_source_inc_showing(a);
	EXPECT_EQ(standin::outstanding().showing, before + 3);
	obs_source_dec_showing(a);
	obs_source_dec_showing(b);
	obs_source_dec_showing(b); // not showing any more: refused

	struct Expected {
		const char *source;
		bool increment;
		long countAfter;
	};
	// The refused decrement is logged too, with its count still at 0, which is why B has two
	// closing entries and the log holds six.
	const Expected expected[] = {{"A", true, 1},  {"B", true, 1},  {"A", true, 2},
				     {"A", false, 1}, {"B", false, 0}, {"B", false, 0}};
	auto log = standin::showingLog();
	// Stops the test on a wrong length, as the loop below indexes expected by the log's size.
	ASSERT_EQ(log.size(), std::size(expected));
	for (size_t i = 0; i < log.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(log[i].source, expected[i].source);
		EXPECT_EQ(log[i].increment, expected[i].increment);
		EXPECT_EQ(log[i].countAfter, expected[i].countAfter);
	}
	EXPECT_EQ(standin::showingCount(a), 1);
	EXPECT_EQ(standin::showingCount(b), 0);
	// A is left at 2 - 1 = 1 and B at 0. The refused call must not lower the total, so it is one
	// above the start.
	EXPECT_EQ(standin::outstanding().showing, before + 1);

	obs_source_dec_showing(a);
	EXPECT_EQ(standin::outstanding().showing, before);
	standin::hostRelease(a);
	standin::hostRelease(b);
}

TEST(Sources, OutputChannelHoldsAHostReference)
{
	obs_source_t *scene = standin::createScene("Program");
	// The channel takes a reference of its own, counted for the host: 1 from creation plus 1 makes
	// 2, and the client's count stays 0.
	obs_set_output_source(0, scene);
	EXPECT_EQ(standin::refCount(scene), 2);
	EXPECT_EQ(standin::clientRefCount(scene), 0);

	// Unlike the channel's own hold, this reference belongs to the client and has to be released.
	obs_source_t *output = obs_get_output_source(0);
	EXPECT_EQ(output, scene);
	EXPECT_EQ(standin::clientRefCount(scene), 1);
	obs_source_release(output);

	// Emptying the channel returns its reference. Otherwise the hostRelease at the end would leave
	// the scene alive at a count of 1.
	obs_set_output_source(0, nullptr);
	EXPECT_EQ(standin::refCount(scene), 1);
	EXPECT_EQ(obs_get_output_source(0), nullptr);
	standin::hostRelease(scene);
}

TEST(Video, InfoReportsTheCanvasAndCanFail)
{
	obs_video_info info{};
	standin::setVideoSize(1280, 720);
	ASSERT_TRUE(obs_get_video_info(&info));
	EXPECT_EQ(info.base_width, 1280u);
	EXPECT_EQ(info.base_height, 720u);

	standin::setVideoInfoFails(true);
	EXPECT_FALSE(obs_get_video_info(&info));
	// The failure switch and the canvas size belong to the host, not to this test, so both are set
	// back for the tests that follow.
	standin::setVideoInfoFails(false);
	standin::setVideoSize(1920, 1080);
}
