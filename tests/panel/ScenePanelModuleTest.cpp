// The Scenes panel integration of the real module loaded into the stand-in
// host: refused on every host shape it cannot use, integrated otherwise, and
// the user's ways in and out of the live-preview view.
#include "HostShapes.hpp"
#include "PanelHost.hpp"

#include <standin/ObsStandin.hpp>

#include <util/config-file.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const std::string couldNotFind = "[Vantelo] Could not find the Scenes layout and view menu in this OBS version";
const std::string integrated = "[Vantelo] 0.3.0 integrated with the Scenes panel";

std::vector<standin::LogLine> moduleLines()
{
	std::vector<standin::LogLine> lines;
	for (const standin::LogLine &line : standin::logLines()) {
		if (line.text.rfind("[Vantelo]", 0) == 0)
			lines.push_back(line);
	}
	return lines;
}

// The widget the module placed directly after the host's scenes list, or null.
QWidget *widgetAfterList(const HostPieces &pieces)
{
	auto *layout = qobject_cast<QBoxLayout *>(pieces.listHolder->layout());
	const int index = layout ? layout->indexOf(pieces.sceneList.data()) : -1;
	QLayoutItem *item = index >= 0 ? layout->itemAt(index + 1) : nullptr;
	return item ? item->widget() : nullptr;
}

class ModuleOnMisshapenHost : public ::testing::TestWithParam<HostShape> {
protected:
	void SetUp() override { standin::clearLog(); }
};

TEST_P(ModuleOnMisshapenHost, RefusesWithOneWarningAndLeavesNothing)
{
	auto env = std::make_unique<PanelHost>(PanelHost::Module::Load, GetParam().apply);

	EXPECT_FALSE(env->loaded());
	const std::vector<standin::LogLine> lines = moduleLines();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].level, LOG_WARNING);
	EXPECT_EQ(lines[0].text, couldNotFind);

	EXPECT_EQ(env->host().eventCallbackCount(), 0);
	EXPECT_EQ(env->host().saveCallbackCount(), 0);
	EXPECT_EQ(standin::outstanding().signalConnections, 0);
	EXPECT_EQ(standin::outstanding().sourceRefs, 0);
	EXPECT_EQ(standin::outstanding().displays, 0);
	// No dock left under the main window, no entry in the menu, the layout as it was.
	EXPECT_EQ(HostSnapshot::take(env->pieces()), env->beforeLoad());

	env.reset();
	EXPECT_TRUE(standin::outstanding().clean()) << standin::outstanding().describe();
}

INSTANTIATE_TEST_SUITE_P(Shapes, ModuleOnMisshapenHost, ::testing::ValuesIn(misshapenHosts()),
			 [](const ::testing::TestParamInfo<HostShape> &info) { return info.param.name; });

class ModuleInHost : public ::testing::Test {
protected:
	void SetUp() override
	{
		standin::clearLog();
		env = std::make_unique<PanelHost>(PanelHost::Module::Load);
		ASSERT_TRUE(env->loaded());
		live = env->pieces().livePreviewEntry();
		ASSERT_TRUE(live);
		dock = widgetAfterList(env->pieces());
		ASSERT_TRUE(dock);
	}
	void TearDown() override { env.reset(); }

	bool storedPreference() const { return config_get_bool(env->host().userConfig(), "Vantelo", "LivePreview"); }

	std::unique_ptr<PanelHost> env;
	QPointer<QAction> live;
	QPointer<QWidget> dock;
};

TEST_F(ModuleInHost, IntegratesWithOneInfoLine)
{
	const std::vector<standin::LogLine> lines = moduleLines();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].level, LOG_INFO);
	EXPECT_EQ(lines[0].text, integrated);

	const HostPieces &pieces = env->pieces();
	EXPECT_EQ(pieces.viewModeMenu->actions().last(), live.data());
	EXPECT_EQ(pieces.livePreviewEntries(), 1);
	EXPECT_EQ(live->text(), QStringLiteral("Live Preview"));
	EXPECT_FALSE(live->isChecked());
	EXPECT_TRUE(dock->isHidden());
	EXPECT_TRUE(pieces.sceneList->isVisible());
	EXPECT_EQ(dock->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(ModuleInHost, LiveEntryAndRenameShortcutSwitchAndStoreThePreference)
{
	const HostPieces &pieces = env->pieces();
	pieces.sceneList->setCurrentRow(0);

	live->trigger();
	EXPECT_TRUE(dock->isVisible());
	EXPECT_FALSE(pieces.sceneList->isVisible());
	EXPECT_TRUE(storedPreference());

	QAction *rename = env->host().renameAction();
	ASSERT_TRUE(rename);
	QSignalSpy renames(rename, &QAction::triggered);
	env->activate();
	dock->setFocus(Qt::OtherFocusReason);
	ASSERT_EQ(QApplication::focusWidget(), dock.data());
	QTest::keyClick(dock, Qt::Key_F2);

	EXPECT_EQ(renames.count(), 1);
	EXPECT_FALSE(dock->isVisible());
	EXPECT_TRUE(pieces.sceneList->isVisible());
	EXPECT_FALSE(live->isChecked());
	EXPECT_FALSE(storedPreference());
}

TEST_F(ModuleInHost, ExitInLiveViewHandsThePanelBackAndKeepsThePreference)
{
	live->trigger();
	ASSERT_TRUE(storedPreference());
	env->host().sendEvent(OBS_FRONTEND_EVENT_EXIT);

	const HostPieces &pieces = env->pieces();
	EXPECT_EQ(pieces.livePreviewEntries(), 0);
	EXPECT_TRUE(pieces.sceneList->isVisible());
	EXPECT_TRUE(pieces.listMode->isChecked() || pieces.gridMode->isChecked());
	EXPECT_EQ(widgetAfterList(pieces), nullptr);
	EXPECT_FALSE(dock);
	EXPECT_TRUE(storedPreference());
}

} // namespace
