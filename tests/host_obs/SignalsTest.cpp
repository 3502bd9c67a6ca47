// The global signal handler: call data, emission on the renaming thread,
// disconnection from within a handler and from another thread, the host's own
// connections; and the renames obs_source_set_name makes and signals.
#include <standin/ObsStandin.hpp>

#include <obs.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Handed to the signal as its param, so it must outlive the connection. The strings are copies,
// because the call data's own text is valid only during the emission. Nothing here is locked: a
// test reads the fields after the renaming thread is joined, or renames on its own thread.
struct RenameSeen {
	obs_source_t *source = nullptr;
	std::string newName, prevName;
	std::thread::id thread;
	int calls = 0;
};

// Runs on whichever thread emits the signal. A later rename overwrites the fields, so only the
// count tells how many arrived. Both names must be present in the call data, since a std::string
// cannot be assigned from a null pointer.
void onRename(void *param, calldata_t *data)
{
	auto *seen = static_cast<RenameSeen *>(param);
	seen->source = static_cast<obs_source_t *>(calldata_ptr(data, "source"));
	seen->newName = calldata_string(data, "new_name");
	seen->prevName = calldata_string(data, "prev_name");
	seen->thread = std::this_thread::get_id();
	seen->calls++;
}

// Passes its own param back, because a disconnect finds its entry by callback and param together.
// The counter therefore shows how often it ran before the entry was gone.
void disconnectSelf(void *param, calldata_t *)
{
	(*static_cast<int *>(param))++;
	signal_handler_disconnect(obs_get_signal_handler(), "source_rename", disconnectSelf, param);
}

} // namespace

TEST(CallData, ValuesCanBeReplacedWithOtherSizes)
{
	calldata_t data;
	calldata_init(&data);
	calldata_set_string(&data, "name", "short");
	calldata_set_int(&data, "count", 7);
	// "count" was stored after "name", so growing the text has to move it. Reading 7 back below
	// shows that the entry survived the move.
	calldata_set_string(&data, "name", "a much longer text than before");
	EXPECT_STREQ(calldata_string(&data, "name"), "a much longer text than before");
	EXPECT_EQ(calldata_int(&data, "count"), 7);
	EXPECT_EQ(calldata_ptr(&data, "missing"), nullptr);
	bool flag = true;
	EXPECT_FALSE(calldata_get_bool(&data, "count", &flag)); // wrong size
	calldata_free(&data);

	uint8_t stack[128];
	calldata_t fixed;
	// The values live in the stack array, which must outlive fixed. Nothing is allocated, so there
	// is no calldata_free for it.
	calldata_init_fixed(&fixed, stack, sizeof(stack));
	calldata_set_ptr(&fixed, "source", &fixed);
	EXPECT_EQ(calldata_ptr(&fixed, "source"), &fixed);
}

TEST(Signals, RenameArrivesOnTheRenamingThreadWithItsCallData)
{
	obs_source_t *scene = standin::createScene("Before");
	RenameSeen seen;
	// Counts are compared with this starting value, not with zero, so connections held elsewhere
	// do not disturb the test.
	long before = standin::outstanding().signalConnections;
	signal_handler_connect(obs_get_signal_handler(), "source_rename", onRename, &seen);
	EXPECT_EQ(standin::outstanding().signalConnections, before + 1);

	std::thread renamer([scene] { standin::renameSource(scene, "After"); });
	// Read before the join, because a joined std::thread reports only the empty id.
	std::thread::id renamerId = renamer.get_id();
	// The join also makes the handler's unlocked writes to seen visible to the checks below.
	renamer.join();

	EXPECT_EQ(seen.calls, 1);
	EXPECT_EQ(seen.source, scene);
	EXPECT_EQ(seen.newName, "After");
	EXPECT_EQ(seen.prevName, "Before");
	EXPECT_EQ(seen.thread, renamerId);
	EXPECT_STREQ(obs_source_get_name(scene), "After");

	signal_handler_disconnect(obs_get_signal_handler(), "source_rename", onRename, &seen);
	EXPECT_EQ(standin::outstanding().signalConnections, before);
	// Renaming once more shows that the entry is really gone and not just missing from the count:
	// calls stays at 1.
	standin::renameSource(scene, "Again");
	EXPECT_EQ(seen.calls, 1);
	standin::hostRelease(scene);
}

TEST(Signals, AHandlerMayDisconnectItself)
{
	obs_source_t *scene = standin::createScene("Self");
	int calls = 0;
	RenameSeen other;
	// Connected first, so that its entry disappears while the emission still has onRename to call.
	signal_handler_connect(obs_get_signal_handler(), "source_rename", disconnectSelf, &calls);
	signal_handler_connect(obs_get_signal_handler(), "source_rename", onRename, &other);

	standin::renameSource(scene, "Self 2");
	// The first rename reaches both handlers, the second only onRename, which gives 1 and 2 calls.
	standin::renameSource(scene, "Self 3");
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(other.calls, 2); // the handler after it still runs

	signal_handler_disconnect(obs_get_signal_handler(), "source_rename", onRename, &other);
	standin::hostRelease(scene);
}

// obs.hpp's OBSSignal connects through signal_handler_connect_ref: as in
// libobs, each such connect is an entry of its own, a plain connect of a pair
// already connected adds nothing, and each disconnect removes one entry.
TEST(Signals, ConnectRefAddsAnEntryEachTimeAndOBSSignalRemovesItsOwn)
{
	signal_handler_t *handler = obs_get_signal_handler();
	obs_source_t *scene = standin::createScene("Ref");
	RenameSeen seen;
	const long before = standin::outstanding().signalConnections;
	// Two ref connects make two entries for the same pair and the plain connect adds none, hence
	// before + 2. A single rename then calls onRename twice.
	signal_handler_connect_ref(handler, "source_rename", onRename, &seen);
	signal_handler_connect_ref(handler, "source_rename", onRename, &seen);
	signal_handler_connect(handler, "source_rename", onRename, &seen);
	EXPECT_EQ(standin::outstanding().signalConnections, before + 2);
	standin::renameSource(scene, "Ref 2");
	EXPECT_EQ(seen.calls, 2);

	signal_handler_disconnect(handler, "source_rename", onRename, &seen);
	EXPECT_EQ(standin::outstanding().signalConnections, before + 1);
	{
		// Adds a second entry beside the one still connected. Its destructor at the closing brace
		// removes one again, so the count goes from before + 2 to before + 1.
		OBSSignal connection(handler, "source_rename", onRename, &seen);
		EXPECT_EQ(standin::outstanding().signalConnections, before + 2);
	}
	EXPECT_EQ(standin::outstanding().signalConnections, before + 1);
	// One entry is left, so this rename raises calls from 2 to 3.
	standin::renameSource(scene, "Ref 3");
	EXPECT_EQ(seen.calls, 3);
	signal_handler_disconnect(handler, "source_rename", onRename, &seen);
	EXPECT_EQ(standin::outstanding().signalConnections, before);
	standin::renameSource(scene, "Ref 4");
	EXPECT_EQ(seen.calls, 3);
	standin::hostRelease(scene);
}

TEST(Signals, UnknownSignalsAreRefused)
{
	long before = standin::outstanding().signalConnections;
	// Cleared so that the last log line can only come from the connect below.
	standin::clearLog();
	signal_handler_connect(obs_get_signal_handler(), "source_renamed", onRename, nullptr);
	EXPECT_EQ(standin::outstanding().signalConnections, before);
	ASSERT_FALSE(standin::logLines().empty());
	EXPECT_EQ(standin::logLines().back().level, LOG_WARNING);
}

// A disconnect from another thread returns only after the running handler has.
TEST(Signals, DisconnectWaitsForARunningHandler)
{
	// Lets the test hold the handler inside its callback. Both promises can be fulfilled only
	// once, so the handler must run exactly once. The mutex guards order, which two threads append
	// to.
	struct Gate {
		std::promise<void> entered, release;
		std::mutex mutex;
		std::vector<std::string> order;
		void note(const char *what)
		{
			std::lock_guard<std::mutex> lock(mutex);
			order.push_back(what);
		}
	} gate;
	// Captures nothing, so it converts to a plain function pointer and reaches the gate through
	// param. It is kept in a variable because the disconnect has to name the same pointer.
	signal_callback_t blocking = [](void *param, calldata_t *) {
		auto *g = static_cast<Gate *>(param);
		g->entered.set_value();
		g->release.get_future().wait();
		g->note("handler returned");
	};

	obs_source_t *scene = standin::createScene("Slow");
	signal_handler_connect(obs_get_signal_handler(), "source_rename", blocking, &gate);
	std::thread renamer([scene] { standin::renameSource(scene, "Slower"); });
	// Without this wait the disconnect could come before the rename and find no handler running.
	gate.entered.get_future().wait();

	// std::launch::async forces a real thread. A deferred task would not start until get(), and
	// wait_for would report deferred instead of timeout.
	auto disconnected = std::async(std::launch::async, [&] {
		signal_handler_disconnect(obs_get_signal_handler(), "source_rename", blocking, &gate);
		gate.note("disconnect returned");
	});
	// Give a wrong disconnect every chance to return early.
	EXPECT_EQ(disconnected.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
	gate.release.set_value();
	disconnected.get();
	renamer.join();

	// Read without the mutex, as both threads that write to it have finished.
	EXPECT_EQ(gate.order, (std::vector<std::string>{"handler returned", "disconnect returned"}));
	standin::hostRelease(scene);
}

// The host's connection is called like a client's, in connection order, but
// the accounting of the clients' connections does not count it.
TEST(Signals, TheHostsConnectionsAreCalledButNotCountedAsAClients)
{
	obs_source_t *scene = standin::createScene("Hosted");
	RenameSeen host, client;
	const long before = standin::outstanding().signalConnections;
	standin::hostConnect("source_rename", onRename, &host);
	EXPECT_EQ(standin::outstanding().signalConnections, before);
	signal_handler_connect(obs_get_signal_handler(), "source_rename", onRename, &client);
	EXPECT_EQ(standin::outstanding().signalConnections, before + 1);

	standin::renameSource(scene, "Hosted 2");
	EXPECT_EQ(host.calls, 1);
	EXPECT_EQ(host.newName, "Hosted 2");
	EXPECT_EQ(client.calls, 1);

	standin::hostDisconnect("source_rename", onRename, &host);
	signal_handler_disconnect(obs_get_signal_handler(), "source_rename", onRename, &client);
	EXPECT_EQ(standin::outstanding().signalConnections, before);
	standin::renameSource(scene, "Hosted 3");
	EXPECT_EQ(host.calls, 1);
	standin::hostRelease(scene);
}

namespace {

// obs_source_set_name on one of: the scene "Stage" beside the scenes "Lobby"
// and "Lobby 2", the removed scene "Closed", and the inputs "Camera" and
// "Microphone".
struct SetName {
	// Becomes the last part of the test's name, so it may hold only letters, digits and
	// underscores and must be unique in the list.
	const char *name;
	const char *renamed; // which of the sources above
	const char *given;   // null: a null name
	const char *after;   // its name after; "__unnamed" for "__unnamed" and four or more digits
	bool signalled;
};

class SourceSetName : public ::testing::TestWithParam<SetName> {};

// The prefix has 9 characters, so at least 13 are needed: "__unnamed0001" passes, "__unnamed12" is
// too short and "__unnamed00a1" fails on the letter.
bool isUnnamed(const std::string &name)
{
	const std::string prefix = "__unnamed";
	return name.size() >= prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
	       name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

} // namespace

TEST_P(SourceSetName, RenamesAsLibobsAndSignalsOnlyARename)
{
	const SetName &set = GetParam();
	std::vector<obs_source_t *> sources = {standin::createScene("Stage"),   standin::createScene("Lobby"),
					       standin::createScene("Lobby 2"), standin::createScene("Closed"),
					       standin::createInput("Camera"),  standin::createInput("Microphone")};
	// Index 3 is "Closed", so the order of the list above matters. The host's reference keeps the
	// removed scene valid for the rename.
	standin::removeSource(sources[3]);
	obs_source_t *renamed = nullptr;
	// Searches the test's own pointers, since a lookup by name would not find the removed scene.
	for (obs_source_t *source : sources)
		if (std::string(obs_source_get_name(source)) == set.renamed)
			renamed = source;
	ASSERT_NE(renamed, nullptr);
	RenameSeen seen;
	// Connected only now, so that the call under test is the only rename it can count.
	signal_handler_connect(obs_get_signal_handler(), "source_rename", onRename, &seen);

	obs_source_set_name(renamed, set.given);

	const std::string after = obs_source_get_name(renamed);
	if (std::string(set.after) == "__unnamed")
		EXPECT_TRUE(isUnnamed(after)) << after;
	else
		EXPECT_EQ(after, set.after);
	EXPECT_EQ(seen.calls, set.signalled ? 1 : 0);
	if (set.signalled) {
		EXPECT_EQ(seen.source, renamed);
		// Compared with the name the source ended up with, not the one asked for: a request for
		// "Lobby" must be signalled as "Lobby 3".
		EXPECT_EQ(seen.newName, after);
		EXPECT_EQ(seen.prevName, set.renamed);
	}
	signal_handler_disconnect(obs_get_signal_handler(), "source_rename", onRename, &seen);
	for (obs_source_t *source : sources)
		standin::hostRelease(source);
}

// "Lobby" and "Lobby 2" are both taken among the scenes, so a third scene gets "Lobby 3". A scene
// may be called "Camera" and an input "Lobby", because scenes and inputs do not compete for names.
INSTANTIATE_TEST_SUITE_P(, SourceSetName,
			 ::testing::Values(SetName{"SceneToAFreeName", "Stage", "Backstage", "Backstage", true},
					   SetName{"SceneToItsOwnName", "Stage", "Stage", "Stage", false},
					   SetName{"SceneToAnotherScenesName", "Stage", "Lobby", "Lobby 3", true},
					   SetName{"SceneToAnInputsName", "Stage", "Camera", "Camera", true},
					   SetName{"SceneToARemovedScenesName", "Stage", "Closed", "Closed", true},
					   SetName{"SceneToAnEmptyName", "Stage", "", "__unnamed", true},
					   SetName{"SceneToANullName", "Stage", nullptr, "Stage", false},
					   SetName{"InputToAnotherInputsName", "Camera", "Microphone", "Microphone 2",
						   true},
					   SetName{"InputToASceneName", "Camera", "Lobby", "Lobby", true},
					   SetName{"RemovedScene", "Closed", "Reopened", "Closed", false}),
			 [](const ::testing::TestParamInfo<SetName> &info) { return std::string(info.param.name); });
