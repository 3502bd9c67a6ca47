// What the host keeps on disk: scene collections with the modules' save data,
// and the user configuration, across collection switches and restarts.

#include "FrontendHost.hpp"

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include <QJsonDocument>
#include <QJsonObject>

#include <obs.h>
#include <util/config-file.h>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Text that is not a JSON object, malformed text included, gives an empty object, so a failed
// parse shows up as a mismatch against a filled expectation.
QJsonObject parse(const std::string &json)
{
	return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

// A module's save callback: writes two objects of its own at every save and
// keeps what every load hands it.
class StoringModule : public FrontendHost {
protected:
	void SetUp() override
	{
		// The registration and the hook are set before the base SetUp, because the first
		// collection is loaded during it and that load has to be recorded too.
		shape = [this](QMainWindow *) { module.registerBoth(); };
		module.saveHook = [this](obs_data_t *saveData, bool saving) {
			if (!saving) {
				loads.push_back(parse(obs_data_get_json(saveData)));
				return;
			}
			// Reads the member at every save, so a test can change what the next save writes by
			// assigning to it.
			obs_data_t *own = obs_data_create_from_json(written.c_str());
			obs_data_t *other = obs_data_create();
			obs_data_set_int(other, "n", 5);
			obs_data_set_obj(saveData, "vantelo", own);
			obs_data_set_obj(saveData, "other", other);
			// saveData holds its own references after obs_data_set_obj; those from the create
			// calls are given back here, or the objects would outlive it.
			obs_data_release(own);
			obs_data_release(other);
		};
		FrontendHost::SetUp();
	}

	CallbackRecorder module;
	std::string written = R"({"schema":2,"mode":1,"fixed_scene_uuid":"abc"})";
	std::vector<QJsonObject> loads;
};

// The file is read right after the request with no event loop in between, so the save hook has to
// have run before obs_frontend_save returns.
TEST_F(StoringModule, SaveWritesTheModulesDataToTheCollectionFileAtOnce)
{
	obs_frontend_save();

	EXPECT_EQ(host().saveRequests(), 1);
	EXPECT_EQ(parse(host().savedModuleData("Untitled", "vantelo")), parse(written));
	EXPECT_EQ(parse(host().savedModuleData("Untitled", "other")), QJsonObject({{"n", 5}}));
}

TEST_F(StoringModule, ModulesDataComesBackAfterASwitchAwayAndBackAndAfterARestart)
{
	const QJsonObject expected{{"vantelo", parse(written)}, {"other", QJsonObject{{"n", 5}}}};
	ASSERT_EQ(loads.size(), 1u);
	EXPECT_TRUE(loads.back().isEmpty()) << "a new collection hands out an empty object";

	host().switchCollection("Second");
	host().switchCollection("Untitled");
	// One load at the start plus one for each of the two switches.
	ASSERT_EQ(loads.size(), 3u);
	EXPECT_EQ(loads.back(), expected);

	// Changed after the last switch, so mode 2 can reach the file through the save at exit alone;
	// without that save the file still holds mode 1.
	written = R"({"schema":2,"mode":2,"fixed_scene_uuid":"def"})";
	restart();
	ASSERT_EQ(loads.size(), 4u);
	EXPECT_EQ(loads.back().value("vantelo").toObject(), parse(written)) << "the exit did not save";
}

TEST_F(StoringModule, DataWrittenIntoAFileIsHandedToTheLoad)
{
	host().writeModuleData("Third", "vantelo", R"({"schema":1,"mode":3})");
	host().switchCollection("Third");
	// The absence of "other" shows that nothing of the collection left behind, whose save wrote
	// both objects, leaks into this load.
	EXPECT_EQ(loads.back(), QJsonObject({{"vantelo", QJsonObject{{"schema", 1}, {"mode", 3}}}}));
	EXPECT_EQ(host().scenes().size(), 3u) << "a file without scenes gets the default scenes";
}

TEST_F(StoringModule, SaveRequestedWhileACollectionLoadsIsCountedButNotRun)
{
	module.saveHook = [](obs_data_t *, bool saving) {
		if (!saving)
			obs_frontend_save();
	};
	module.entries.clear();

	host().switchCollection("Second");

	// The count is the request made from the load. The save of the switch itself, the "save true"
	// before the cleanup, does not add to it, and no second one follows "save false".
	EXPECT_EQ(host().saveRequests(), 1);
	EXPECT_THAT(module.entries, ElementsAre("event collection changing", "save true", "event collection cleanup",
						"save false", "event collection changed"));
}

using HostStorage = FrontendHost;

// Equality leaves out the height and the UUID; the UUIDs have a test of their own.
struct SceneState {
	std::string name;
	uint32_t color, width;
	bool operator==(const SceneState &o) const { return name == o.name && color == o.color && width == o.width; }
	friend void PrintTo(const SceneState &s, std::ostream *out)
	{
		*out << s.name << " " << std::hex << s.color << std::dec << " " << s.width;
	}
};

std::vector<SceneState> sceneStates(standin::Host &host)
{
	std::vector<SceneState> states;
	for (obs_source_t *scene : host.scenes())
		states.push_back(
			{obs_source_get_name(scene), standin::sourceColor(scene), obs_source_get_width(scene)});
	return states;
}

std::vector<std::string> sceneUuids(standin::Host &host)
{
	std::vector<std::string> uuids;
	for (obs_source_t *scene : host.scenes())
		uuids.push_back(obs_source_get_uuid(scene));
	return uuids;
}

TEST_F(HostStorage, ScenesKeepTheirOrderLookAndProgramAcrossARestart)
{
	host().addScene("Fourth", 0xff123456);
	// The three default scenes put the new one at index 3. Moving it to the front makes the order
	// differ from the order of creation, which a restart could otherwise restore by chance.
	host().moveScene(3, 0);
	host().setProgramScene(host().scene("Scene 2"));
	const std::vector<SceneState> before = sceneStates(host());

	restart();

	EXPECT_EQ(sceneStates(host()), before);
	EXPECT_EQ(obs_source_get_name(host().programScene()), std::string("Scene 2"));
}

// The plug-in names scenes by UUID in its saved state (the fixed scene).
TEST_F(HostStorage, ScenesKeepTheirUuidsAcrossASwitchAndARestart)
{
	const std::vector<std::string> before = sceneUuids(host());
	host().switchCollection("Second");
	host().switchCollection("Untitled");
	EXPECT_EQ(sceneUuids(host()), before);

	restart();
	EXPECT_EQ(sceneUuids(host()), before);
}

TEST_F(HostStorage, UserConfigAndCurrentCollectionSurviveARestart)
{
	config_t *config = obs_frontend_get_user_config();
	ASSERT_NE(config, nullptr);
	// The value is true because a missing key reads as false, so a lost setting cannot pass for a
	// kept one.
	config_set_bool(config, "Vantelo", "LivePreview", true);
	ASSERT_EQ(config_save_safe(config, "tmp", nullptr), CONFIG_SUCCESS);
	host().switchCollection("Second");

	restart();

	config = obs_frontend_get_user_config();
	ASSERT_NE(config, nullptr);
	EXPECT_TRUE(config_get_bool(config, "Vantelo", "LivePreview"));
	EXPECT_EQ(host().currentCollection(), "Second");
}

class HostWithoutUserConfig : public FrontendHost {
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = FrontendHost::hostOptions();
		options.userConfig = false;
		return options;
	}
};

TEST_F(HostWithoutUserConfig, HandsOutNoUserConfig)
{
	EXPECT_EQ(obs_frontend_get_user_config(), nullptr);
}

} // namespace
