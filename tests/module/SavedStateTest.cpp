// The two stores: the panel's mode and fixed scene in each scene collection, and
// the live-preview view in the user's configuration.

#include "ModuleHost.hpp"

#include <standin/ObsStandin.hpp>

#include <QComboBox>
#include <QListWidget>
#include <QJsonDocument>
#include <QJsonObject>

#include <obs.hpp>

#include <functional>
#include <ostream>
#include <limits>

namespace {

const char *collection = "Untitled";

QJsonObject parse(const std::string &json)
{
	return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

} // namespace

/* ---- Saved state, as the host hands it back ---------------------------------- */

struct StoredCase {
	const char *name;
	const char *stored; // the module's object in the collection file; null: none
	int mode;
	const char *fixedScene; // "" none, "<first>" the first scene's UUID, else the text itself
};

class StoredStateTest : public ModuleHost, public ::testing::WithParamInterface<StoredCase> {
protected:
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = ModuleHost::hostOptions();
		// The collection file exists before the host starts, as after an earlier run.
		if (GetParam().stored) {
			standin::Host writer(options);
			writer.writeModuleData(collection, "vantelo", GetParam().stored);
		}
		return options;
	}
};

TEST_P(StoredStateTest, LoadsModeAndFixedSceneWithoutSaving)
{
	const StoredCase &c = GetParam();
	EXPECT_EQ(currentMode(), c.mode);
	EXPECT_EQ(host().saveRequests(), 0) << "loading asked the host to save";

	// What the panel now holds, as its next save writes it.
	host().requestSave();
	const QJsonObject saved = parse(host().savedModuleData(collection, "vantelo"));
	EXPECT_EQ(saved.value("schema").toInt(), 2);
	EXPECT_EQ(saved.value("mode").toInt(-1), c.mode);
	EXPECT_EQ(saved.value("fixed_scene_uuid").toString(), QString::fromUtf8(c.fixedScene));
	EXPECT_EQ(saved.size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
	Objects, StoredStateTest,
	::testing::Values(StoredCase{"None", nullptr, 3, ""},
			  StoredCase{"SchemaMissing", R"({"mode":2,"fixed_scene_uuid":"abc"})", 3, "abc"},
			  StoredCase{"Schema0", R"({"schema":0,"mode":1})", 3, ""},
			  StoredCase{"Schema1", R"({"schema":1,"mode":2,"fixed_scene_uuid":"abc"})", 3, "abc"},
			  StoredCase{"Schema2ModeMissing", R"({"schema":2})", 0, ""},
			  StoredCase{"Mode0", R"({"schema":2,"mode":0})", 0, ""},
			  StoredCase{"Mode1", R"({"schema":2,"mode":1})", 1, ""},
			  StoredCase{"Mode2", R"({"schema":2,"mode":2,"fixed_scene_uuid":""})", 2, ""},
			  StoredCase{"Mode3", R"({"schema":2,"mode":3})", 3, ""},
			  StoredCase{"Mode7", R"({"schema":2,"mode":7})", 3, ""},
			  StoredCase{"ModeNegative", R"({"schema":2,"mode":-1})", 3, ""},
			  StoredCase{"Schema3", R"({"schema":3,"mode":1,"fixed_scene_uuid":"unknown-uuid"})", 1,
				     "unknown-uuid"}),
	[](const ::testing::TestParamInfo<StoredCase> &info) { return std::string(info.param.name); });

/* ---- Saved state of the wrong kind ------------------------------------------ */

// The module's object as a collection load hands it over, built with the host's
// own data calls. Whatever its values, the panel loads a defined state, and its
// next save writes that state back well formed.
struct BadStateCase {
	const char *name;
	std::function<void(obs_data_t *)> fill; // puts the module's "vantelo" value into the modules' data
	int mode;
	std::string fixedScene; // as the next save writes it
};

namespace {

// The module's object, filled by `fill`.
std::function<void(obs_data_t *)> object(std::function<void(obs_data_t *)> fill)
{
	return [fill](obs_data_t *modules) {
		OBSDataAutoRelease state = obs_data_create();
		fill(state);
		obs_data_set_obj(modules, "vantelo", state);
	};
}

} // namespace

void PrintTo(const BadStateCase &c, std::ostream *out)
{
	*out << c.name;
}

class BadStoredStateTest : public ModuleHost, public ::testing::WithParamInterface<BadStateCase> {
protected:
	void load(const std::function<void(obs_data_t *)> &fill)
	{
		OBSDataAutoRelease modules = obs_data_create();
		fill(modules);
		host().loadModuleData(modules);
	}
};

TEST_P(BadStoredStateTest, LoadsADefinedStateAndSavesItBackWellFormed)
{
	// A known state first, other than what the bad object gives.
	load(object([](obs_data_t *state) {
		obs_data_set_int(state, "schema", 2);
		obs_data_set_int(state, "mode", 1);
		obs_data_set_string(state, "fixed_scene_uuid", "before");
	}));
	ASSERT_EQ(currentMode(), 1);

	load(GetParam().fill);
	EXPECT_EQ(currentMode(), GetParam().mode);
	EXPECT_EQ(host().saveRequests(), 0) << "loading asked the host to save";

	host().requestSave();
	const QJsonObject saved = parse(host().savedModuleData(collection, "vantelo"));
	EXPECT_EQ(saved.value("schema").toInt(), 2);
	EXPECT_EQ(saved.value("mode").toInt(-1), GetParam().mode);
	EXPECT_EQ(saved.value("fixed_scene_uuid").toString().toStdString(), GetParam().fixedScene);
	EXPECT_EQ(saved.size(), 3);
}

namespace {

std::function<void(obs_data_t *)> withMode(std::function<void(obs_data_t *)> setMode)
{
	return object([setMode](obs_data_t *state) {
		obs_data_set_int(state, "schema", 2);
		setMode(state);
	});
}

std::function<void(obs_data_t *)> withUuid(std::function<void(obs_data_t *)> setUuid)
{
	return object([setUuid](obs_data_t *state) {
		obs_data_set_int(state, "schema", 2);
		obs_data_set_int(state, "mode", 2);
		setUuid(state);
	});
}

const std::string longUuid(100000, 'a');

} // namespace

INSTANTIATE_TEST_SUITE_P(
	WrongTypes, BadStoredStateTest,
	::testing::Values(
		// Only 0 to 3 are modes; any other number, however large, gives the grid.
		BadStateCase{"ModeBeyondIntGivingFixed",
			     withMode([](obs_data_t *s) { obs_data_set_int(s, "mode", (1LL << 32) + 2); }), 3, ""},
		BadStateCase{"ModeBeyondIntGivingPreview",
			     withMode([](obs_data_t *s) { obs_data_set_int(s, "mode", (1LL << 32) + 1); }), 3, ""},
		BadStateCase{"ModeBelowIntGivingProgram",
			     withMode([](obs_data_t *s) { obs_data_set_int(s, "mode", -(1LL << 32)); }), 3, ""},
		BadStateCase{"ModeLowest", withMode([](obs_data_t *s) {
				     obs_data_set_int(s, "mode", std::numeric_limits<long long>::min());
			     }),
			     3, ""},
		BadStateCase{"ModeHighest", withMode([](obs_data_t *s) {
				     obs_data_set_int(s, "mode", std::numeric_limits<long long>::max());
			     }),
			     3, ""},
		BadStateCase{"ModeNegative", withMode([](obs_data_t *s) { obs_data_set_int(s, "mode", -1); }), 3, ""},
		BadStateCase{"ModeHugeReal",
			     withMode([](obs_data_t *s) { obs_data_set_double(s, "mode", 4294967298.0); }), 3, ""},
		// A fraction is read as the host converts it, truncated: 1.5 is 1.
		BadStateCase{"ModeFraction", withMode([](obs_data_t *s) { obs_data_set_double(s, "mode", 1.5); }), 1,
			     ""},
		// Text is no number: the host reads it as 0, as a missing mode.
		BadStateCase{"ModeAsText", withMode([](obs_data_t *s) { obs_data_set_string(s, "mode", "3"); }), 0, ""},
		BadStateCase{"SchemaAsText", object([](obs_data_t *s) {
				     obs_data_set_string(s, "schema", "2");
				     obs_data_set_int(s, "mode", 1);
				     obs_data_set_string(s, "fixed_scene_uuid", "kept");
			     }),
			     3, "kept"},
		// No object at all: the grid and no fixed scene, as for a new collection.
		BadStateCase{"ObjectAsText", [](obs_data_t *m) { obs_data_set_string(m, "vantelo", "{}"); }, 3, ""},
		// The fixed scene: a number or an empty text is no scene; any text is kept as given.
		BadStateCase{"UuidAsNumber",
			     withUuid([](obs_data_t *s) { obs_data_set_int(s, "fixed_scene_uuid", 42); }), 2, ""},
		BadStateCase{"UuidEmpty",
			     withUuid([](obs_data_t *s) { obs_data_set_string(s, "fixed_scene_uuid", ""); }), 2, ""},
		BadStateCase{"UuidVeryLong", withUuid([](obs_data_t *s) {
				     obs_data_set_string(s, "fixed_scene_uuid", longUuid.c_str());
			     }),
			     2, longUuid},
		// Bytes that are no UTF-8 become replacement characters, saved back as UTF-8.
		BadStateCase{"UuidInvalidUtf8",
			     withUuid([](obs_data_t *s) { obs_data_set_string(s, "fixed_scene_uuid", "\xff\xfe-id"); }),
			     2, "\xef\xbf\xbd\xef\xbf\xbd-id"}),
	[](const ::testing::TestParamInfo<BadStateCase> &info) { return std::string(info.param.name); });

using SavedStateTest = ModuleHost;

TEST_F(SavedStateTest, ModeAndFixedSceneSurviveCollectionSwitchesAndRestarts)
{
	enterLivePreview();
	chooseMode(2);
	const int savesAfterMode = host().saveRequests();
	EXPECT_EQ(savesAfterMode, 1);
	UserActions::chooseItem(dock.fixedCombo, 1);
	processEvents();
	EXPECT_EQ(host().saveRequests(), savesAfterMode + 1);
	const QString chosen = dock.fixedCombo->currentText();
	ASSERT_FALSE(chosen.isEmpty());

	host().switchCollection("Other");
	processEvents();
	EXPECT_EQ(currentMode(), 3) << "a new collection starts in the grid";
	host().switchCollection(collection);
	processEvents();
	EXPECT_EQ(currentMode(), 2);
	EXPECT_EQ(dock.fixedCombo->currentText(), chosen);
	EXPECT_EQ(status(), chosen);

	restart();
	dock = findDock();
	ASSERT_TRUE(dock.complete());
	processEvents();
	EXPECT_EQ(currentMode(), 2);
	EXPECT_EQ(dock.fixedCombo->currentText(), chosen);
	EXPECT_EQ(status(), chosen);
	EXPECT_TRUE(dock.dock->isVisible()) << "the live-preview view was not restored";
}

/* ---- The live-preview preference ------------------------------------------ */

TEST_F(SavedStateTest, EachSwitchOfTheViewIsStored)
{
	EXPECT_FALSE(livePreviewPreference());
	const int saves = standin::configSaves();
	enterLivePreview();
	EXPECT_TRUE(livePreviewPreference());
	leaveLivePreview();
	EXPECT_FALSE(livePreviewPreference());
	host().gridModeAction()->trigger();
	EXPECT_EQ(standin::configSaves(), saves + 2) << "a switch between the host's own views is no switch";
}

TEST_F(SavedStateTest, AnAbsentPreferenceLeavesTheListShowing)
{
	EXPECT_TRUE(host().sceneList()->isVisible());
	EXPECT_FALSE(dock.dock->isVisible());
}

TEST_F(SavedStateTest, QuittingInTheLiveViewRestoresItWithoutWriting)
{
	enterLivePreview();
	const int saves = standin::configSaves();
	restart();
	dock = findDock();
	ASSERT_TRUE(dock.complete());
	processEvents();
	EXPECT_TRUE(dock.dock->isVisible());
	EXPECT_FALSE(host().sceneList()->isVisible());
	EXPECT_EQ(standin::configSaves(), saves);
}

TEST_F(SavedStateTest, AFailedWriteIsLoggedOnceAndTheViewStillSwitches)
{
	standin::setConfigSaveFails(true);
	enterLivePreview();
	int warnings = 0;
	for (const standin::LogLine &line : standin::logLines())
		warnings += line.level == LOG_WARNING &&
			    line.text == "[Vantelo] Could not save the scene layout preference";
	EXPECT_EQ(warnings, 1);
	EXPECT_TRUE(dock.dock->isVisible());
	standin::setConfigSaveFails(false);
}
