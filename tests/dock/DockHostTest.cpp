#include "DockHostTest.hpp"

#include <standin/ObsStandin.hpp>

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace {

const char *const moduleKey = "vantelo";

QAction *livePreviewEntry(standin::Host &host)
{
	QMenu *menu = host.viewModeMenu();
	if (!menu)
		return nullptr;
	for (QAction *action : menu->actions()) {
		if (action->objectName() == QStringLiteral("vanteloLivePreviewMode"))
			return action;
	}
	return nullptr;
}

} // namespace

void DockHostTest::TearDown()
{
	running.reset();
	EXPECT_TRUE(standin::outstanding().clean()) << standin::outstanding().describe();
	EXPECT_EQ(standin::threadViolations(), 0);
}

void DockHostTest::startHost(const std::vector<std::string> &scenes, const std::string &moduleData)
{
	standin::HostOptions options;
	options.modulePath = VANTELO_MODULE_PATH;
	options.moduleDataPath = VANTELO_DATA_PATH;
	options.configDir = configDir.path().toStdString();
	options.startGraphics = false;
	options.defaultScenes = scenes;
	running = std::make_unique<standin::Host>(options);
	if (!moduleData.empty())
		running->writeModuleData("Untitled", moduleKey, moduleData);
	ASSERT_TRUE(running->start());

	probe = DockProbe::find(running->mainWindow(), QStringLiteral("Display mode"), QStringLiteral("Fixed Scene"));
	ASSERT_TRUE(probe.complete());
}

void DockHostTest::showLivePreview()
{
	QAction *entry = livePreviewEntry(host());
	ASSERT_NE(entry, nullptr);
	entry->trigger();
	settle();
	ASSERT_TRUE(probe.dock->isVisible());
}

void DockHostTest::showSceneList()
{
	host().listModeAction()->trigger();
	settle();
}

obs_source_t *DockHostTest::scene(const std::string &name) const
{
	return running->scene(name);
}

QString DockHostTest::uuidOf(obs_source_t *source)
{
	return QString::fromUtf8(obs_source_get_uuid(source));
}

std::string DockHostTest::savedString(const char *key) const
{
	const std::string json = running->savedModuleData(running->currentCollection(), moduleKey);
	obs_data_t *data = obs_data_create_from_json(json.c_str());
	const std::string value =
		data && obs_data_has_user_value(data, key) ? obs_data_get_string(data, key) : "<absent>";
	obs_data_release(data);
	return value;
}

long long DockHostTest::savedInt(const char *key) const
{
	const std::string json = running->savedModuleData(running->currentCollection(), moduleKey);
	obs_data_t *data = obs_data_create_from_json(json.c_str());
	const long long value = data && obs_data_has_user_value(data, key) ? obs_data_get_int(data, key) : -1;
	obs_data_release(data);
	return value;
}
