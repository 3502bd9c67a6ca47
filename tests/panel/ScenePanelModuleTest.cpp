// The Scenes panel integration of the real module loaded into the stand-in
// host: refused on every host shape it cannot use, integrated otherwise, and
// the user's ways in and out of the live-preview view.
#include "HostShapes.hpp"
#include "PanelHostTest.hpp"

#include <VanteloVersion.hpp>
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
const std::string integrated = "[Vantelo] " VANTELO_VERSION " integrated with the Scenes panel";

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

// The real module loaded into a host of the table's shape.
class ModuleOnMisshapenHost : public PanelHostTest, public ::testing::WithParamInterface<HostShape> {
protected:
	void shapeHost(const HostPieces &pieces) override { GetParam().apply(pieces); }
};

TEST_P(ModuleOnMisshapenHost, RefusesWithOneWarningAndLeavesNothing)
{
	EXPECT_FALSE(moduleLoaded());
	const std::vector<standin::LogLine> lines = moduleLines();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].level, LOG_WARNING);
	EXPECT_EQ(lines[0].text, couldNotFind);

	EXPECT_EQ(host().eventCallbackCount(), 0);
	EXPECT_EQ(host().saveCallbackCount(), 0);
	EXPECT_EQ(standin::outstanding().signalConnections, 0);
	EXPECT_EQ(standin::outstanding().sourceRefs, 0);
	EXPECT_EQ(standin::outstanding().displays, 0);
	// No dock left under the main window, no entry in the menu, the layout as it was.
	EXPECT_EQ(HostSnapshot::take(pieces()), beforeLoad());
	// The fixture checks at exit that the module gave everything back.
}

INSTANTIATE_TEST_SUITE_P(Shapes, ModuleOnMisshapenHost, ::testing::ValuesIn(misshapenHosts()),
			 [](const ::testing::TestParamInfo<HostShape> &info) { return info.param.name; });

class ModuleInHost : public PanelHostTest {
protected:
	void SetUp() override
	{
		PanelHostTest::SetUp();
		ASSERT_TRUE(moduleLoaded());
		live = pieces().livePreviewEntry();
		ASSERT_TRUE(live);
		dock = widgetAfterList(pieces());
		ASSERT_TRUE(dock);
	}

	bool storedPreference() { return config_get_bool(host().userConfig(), "Vantelo", "LivePreview"); }

	QPointer<QAction> live;
	QPointer<QWidget> dock;
};

TEST_F(ModuleInHost, IntegratesWithOneInfoLine)
{
	const std::vector<standin::LogLine> lines = moduleLines();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].level, LOG_INFO);
	EXPECT_EQ(lines[0].text, integrated);

	const HostPieces &hostPieces = pieces();
	EXPECT_EQ(hostPieces.viewModeMenu->actions().last(), live.data());
	EXPECT_EQ(hostPieces.livePreviewEntries(), 1);
	EXPECT_EQ(live->text(), QStringLiteral("Live Preview"));
	EXPECT_FALSE(live->isChecked());
	EXPECT_TRUE(dock->isHidden());
	EXPECT_TRUE(hostPieces.sceneList->isVisible());
	EXPECT_EQ(dock->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(ModuleInHost, LiveEntryAndRenameShortcutSwitchAndStoreThePreference)
{
	const HostPieces &hostPieces = pieces();
	hostPieces.sceneList->setCurrentRow(0);

	live->trigger();
	EXPECT_TRUE(dock->isVisible());
	EXPECT_FALSE(hostPieces.sceneList->isVisible());
	EXPECT_TRUE(storedPreference());

	QAction *rename = host().renameAction();
	ASSERT_TRUE(rename);
	QSignalSpy renames(rename, &QAction::triggered);
	activateMainWindow();
	dock->setFocus(Qt::OtherFocusReason);
	ASSERT_EQ(QApplication::focusWidget(), dock.data());
	QTest::keyClick(dock, Qt::Key_F2);

	EXPECT_EQ(renames.count(), 1);
	EXPECT_FALSE(dock->isVisible());
	EXPECT_TRUE(hostPieces.sceneList->isVisible());
	EXPECT_FALSE(live->isChecked());
	EXPECT_FALSE(storedPreference());
}

TEST_F(ModuleInHost, ExitInLiveViewHandsThePanelBackAndKeepsThePreference)
{
	live->trigger();
	ASSERT_TRUE(storedPreference());
	host().sendEvent(OBS_FRONTEND_EVENT_EXIT);

	const HostPieces &hostPieces = pieces();
	EXPECT_TRUE(hostPieces.sceneList->isVisible());
	EXPECT_TRUE(hostPieces.listMode->isChecked());
	const HostSnapshot after = HostSnapshot::take(hostPieces);
	EXPECT_EQ(after.menuActions, beforeLoad().menuActions);
	EXPECT_EQ(after.holderLayoutItems, beforeLoad().holderLayoutItems);
	EXPECT_FALSE(dock);
	EXPECT_TRUE(storedPreference());
}

} // namespace
