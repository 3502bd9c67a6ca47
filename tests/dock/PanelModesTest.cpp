// The panel's display modes through the real module: what each mode shows
// under each host state, and which actions ask the host to save.
#include "DockHostTest.hpp"

#include <standin/ObsStandin.hpp>

#include <obs-frontend-api.h>

#include <QComboBox>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <ostream>

namespace {

const char *const missingText = "Scene not available";
const char *const noScenesText = "This scene collection has no scenes.";
const char *const bogusUuid = "0b5e55ed-0000-4000-8000-000000000000";

// What the case does to the scene the mode would show.
enum class Condition {
	Present,   // program Scene 2, studio preview Scene 3, fixed scene the first one
	NoScenes,  // every scene of the collection removed
	Missing,   // the saved fixed scene names no source
	Removed,   // the fixed scene is removed while shown
	NotAScene, // the saved fixed scene names an input
};

enum class SavedFixed { None, FirstScene, Bogus, Input };

struct ModeCase {
	const char *name;
	Mode mode;
	bool studio;
	Condition condition;
	const char *drawn;        // scene drawn by the large preview, null for nothing
	bool programOutput;       // drawn as the host's program output
	const char *status;       // status line and its tooltip, null when not checked
	const char *fixedCurrent; // current item of the fixed-scene selector, null for none
	bool fixedVisible, previewVisible, statusVisible, gridVisible;
	SavedFixed savedFixed;
	int tiles;
};

void PrintTo(const ModeCase &c, std::ostream *out)
{
	*out << c.name;
}

const char *const fallbackScene2 = "Scene 2 (program: studio mode is off)";
const char *const fallbackMissing = "Scene not available (program: studio mode is off)";

// clang-format off
const ModeCase modeCases[] = {
	{"ProgramStudioOff",     FollowProgram, false, Condition::Present,  "Scene 2", true,  "Scene 2",       "Scene 1", false, true,  true,  false, SavedFixed::FirstScene, 0},
	{"ProgramStudioOn",      FollowProgram, true,  Condition::Present,  "Scene 2", true,  "Scene 2",       "Scene 1", false, true,  true,  false, SavedFixed::FirstScene, 0},
	{"ProgramNoScenes",      FollowProgram, false, Condition::NoScenes, nullptr,   false, missingText,     nullptr,   false, true,  true,  false, SavedFixed::FirstScene, 0},
	{"ProgramNoScenesStudio",FollowProgram, true,  Condition::NoScenes, nullptr,   false, missingText,     nullptr,   false, true,  true,  false, SavedFixed::FirstScene, 0},
	{"PreviewStudioOff",     FollowPreview, false, Condition::Present,  "Scene 2", false, fallbackScene2,  "Scene 1", false, true,  true,  false, SavedFixed::FirstScene, 0},
	{"PreviewStudioOn",      FollowPreview, true,  Condition::Present,  "Scene 3", false, "Scene 3",       "Scene 1", false, true,  true,  false, SavedFixed::FirstScene, 0},
	{"PreviewNoScenes",      FollowPreview, false, Condition::NoScenes, nullptr,   false, fallbackMissing, nullptr,   false, true,  true,  false, SavedFixed::FirstScene, 0},
	{"PreviewNoScenesStudio",FollowPreview, true,  Condition::NoScenes, nullptr,   false, missingText,     nullptr,   false, true,  true,  false, SavedFixed::FirstScene, 0},
	{"FixedPresent",         FixedScene,    false, Condition::Present,  "Scene 1", false, "Scene 1",       "Scene 1", true,  true,  true,  false, SavedFixed::FirstScene, 0},
	{"FixedPresentStudio",   FixedScene,    true,  Condition::Present,  "Scene 1", false, "Scene 1",       "Scene 1", true,  true,  true,  false, SavedFixed::FirstScene, 0},
	{"FixedMissing",         FixedScene,    false, Condition::Missing,  nullptr,   false, missingText,     nullptr,   true,  true,  true,  false, SavedFixed::Bogus,      0},
	{"FixedMissingStudio",   FixedScene,    true,  Condition::Missing,  nullptr,   false, missingText,     nullptr,   true,  true,  true,  false, SavedFixed::Bogus,      0},
	{"FixedRemoved",         FixedScene,    false, Condition::Removed,  nullptr,   false, missingText,     nullptr,   true,  true,  true,  false, SavedFixed::FirstScene, 0},
	{"FixedRemovedStudio",   FixedScene,    true,  Condition::Removed,  nullptr,   false, missingText,     nullptr,   true,  true,  true,  false, SavedFixed::FirstScene, 0},
	{"FixedNotAScene",       FixedScene,    false, Condition::NotAScene,nullptr,   false, missingText,     nullptr,   true,  true,  true,  false, SavedFixed::Input,      0},
	{"FixedNotASceneStudio", FixedScene,    true,  Condition::NotAScene,nullptr,   false, missingText,     nullptr,   true,  true,  true,  false, SavedFixed::Input,      0},
	{"GridStudioOff",        AllScenes,     false, Condition::Present,  nullptr,   false, nullptr,         nullptr,   false, false, false, true,  SavedFixed::None,       3},
	{"GridStudioOn",         AllScenes,     true,  Condition::Present,  nullptr,   false, nullptr,         nullptr,   false, false, false, true,  SavedFixed::None,       3},
	{"GridNoScenes",         AllScenes,     false, Condition::NoScenes, nullptr,   false, noScenesText,    nullptr,   false, false, true,  true,  SavedFixed::None,       0},
	{"GridNoScenesStudio",   AllScenes,     true,  Condition::NoScenes, nullptr,   false, noScenesText,    nullptr,   false, false, true,  true,  SavedFixed::None,       0},
};
// clang-format on

std::string moduleData(int mode, const std::string &fixedUuid)
{
	return "{\"schema\": 2, \"mode\": " + std::to_string(mode) + ", \"fixed_scene_uuid\": \"" + fixedUuid + "\"}";
}

class PanelModes : public DockHostTest, public ::testing::WithParamInterface<ModeCase> {
protected:
	void TearDown() override
	{
		if (input)
			standin::hostRelease(input);
		DockHostTest::TearDown();
	}

	obs_source_t *input = nullptr;
};

TEST_P(PanelModes, ShowsTheModesSceneAndSavesItsChoice)
{
	const ModeCase &c = GetParam();
	input = standin::createInput("Camera");
	const std::string inputUuid = obs_source_get_uuid(input);

	std::string savedUuid;
	if (c.condition == Condition::Missing)
		savedUuid = bogusUuid;
	else if (c.condition == Condition::NotAScene)
		savedUuid = inputUuid;
	ASSERT_NO_FATAL_FAILURE(restartWithSavedState(moduleData(c.mode, savedUuid)));
	const QString firstUuid = uuidOf(scene("Scene 1"));

	host().setProgramScene(scene("Scene 2"));
	if (c.studio) {
		host().setStudioMode(true);
		host().setPreviewScene(scene("Scene 3"));
	}
	ASSERT_NO_FATAL_FAILURE(showLivePreview());

	if (c.condition == Condition::NoScenes) {
		for (obs_source_t *each : host().scenes())
			host().removeScene(each);
	} else if (c.condition == Condition::Removed) {
		ASSERT_TRUE(support::rendering(probe.preview)) << "the fixed scene is shown before it is removed";
		host().removeScene(scene("Scene 1"));
	}
	processEvents();

	// What the large preview draws.
	if (c.previewVisible) {
		standin::renderFrame();
		obs_display_t *display = support::displayOf(probe.preview);
		ASSERT_NE(display, nullptr);
		const standin::DrawRecord drawn = standin::displayInfo(display).lastDraw;
		EXPECT_EQ(drawn.drewMainTexture, c.programOutput);
		EXPECT_EQ(drawn.sourceName, c.drawn && !c.programOutput ? c.drawn : "");
		// Off program, the panel is the only one showing the scene.
		if (c.drawn && !c.programOutput && scene(c.drawn) != host().programScene()) {
			EXPECT_EQ(standin::showingCount(scene(c.drawn)), 1);
		}
	} else {
		EXPECT_FALSE(support::rendering(probe.preview));
	}

	if (c.status) {
		EXPECT_EQ(probe.statusLabel->text(), QString::fromUtf8(c.status));
		if (c.mode != AllScenes) {
			EXPECT_EQ(probe.statusLabel->toolTip(), probe.statusLabel->text());
		}
	}
	if (c.mode != AllScenes) {
		EXPECT_EQ(probe.fixedCombo->currentIndex() < 0, c.fixedCurrent == nullptr);
		if (c.fixedCurrent) {
			EXPECT_EQ(probe.fixedCombo->currentText(), QString::fromUtf8(c.fixedCurrent));
		}
	}

	EXPECT_EQ(probe.modeCombo->currentData().toInt(), static_cast<int>(c.mode));
	EXPECT_TRUE(probe.modeCombo->isVisible());
	EXPECT_EQ(probe.fixedCombo->isVisible(), c.fixedVisible);
	EXPECT_EQ(probe.preview->isVisible(), c.previewVisible);
	EXPECT_EQ(probe.statusLabel->isVisible(), c.statusVisible);
	EXPECT_EQ(probe.grid->isVisible(), c.gridVisible);
	EXPECT_EQ(probe.tiles().size(), static_cast<size_t>(c.tiles));

	// Loading, refreshing and host events asked for no save; the next save
	// stores the mode and the fixed scene as the panel holds them.
	EXPECT_EQ(host().saveRequests(), 0);
	obs_frontend_save();
	processEvents();
	EXPECT_EQ(savedInt("schema"), 2);
	EXPECT_EQ(savedInt("mode"), static_cast<int>(c.mode));
	const std::string expectedFixed[] = {"", firstUuid.toStdString(), bogusUuid, inputUuid};
	EXPECT_EQ(savedString("fixed_scene_uuid"), expectedFixed[static_cast<int>(c.savedFixed)]);
}

INSTANTIATE_TEST_SUITE_P(Table, PanelModes, ::testing::ValuesIn(modeCases),
			 [](const ::testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

/* ---- Which actions save -------------------------------------------------- */

class PanelChoices : public DockHostTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(DockHostTest::SetUp());
		ASSERT_NO_FATAL_FAILURE(showLivePreview());
	}

	int modeIndex(Mode mode) const { return probe.modeCombo->findData(static_cast<int>(mode)); }
};

TEST_F(PanelChoices, NewPanelShowsAllScenesWithoutSaving)
{
	EXPECT_EQ(probe.modeCombo->currentIndex(), 0);
	EXPECT_EQ(probe.modeCombo->currentText(), QStringLiteral("All Scenes"));
	EXPECT_EQ(probe.tiles().size(), 3u);
	EXPECT_EQ(host().saveRequests(), 0);
}

TEST_F(PanelChoices, EveryModeChoiceSavesOnce)
{
	int saves = 0;
	for (Mode mode : {FollowProgram, FollowPreview, FixedScene, AllScenes}) {
		SCOPED_TRACE(static_cast<int>(mode));
		UserActions::chooseItem(probe.modeCombo, modeIndex(mode));
		processEvents();
		EXPECT_EQ(host().saveRequests(), ++saves);
		EXPECT_EQ(savedInt("mode"), static_cast<int>(mode));
	}
}

TEST_F(PanelChoices, FixedSceneChoiceSavesOnceAndShowsIt)
{
	UserActions::chooseItem(probe.modeCombo, modeIndex(FixedScene));
	processEvents();
	ASSERT_EQ(host().saveRequests(), 1);
	ASSERT_EQ(probe.fixedCombo->count(), 3);

	UserActions::chooseItem(probe.fixedCombo, probe.fixedCombo->findText(QStringLiteral("Scene 3")));
	processEvents();
	EXPECT_EQ(host().saveRequests(), 2);
	EXPECT_EQ(savedString("fixed_scene_uuid"), uuidOf(scene("Scene 3")).toStdString());
	EXPECT_EQ(probe.statusLabel->text(), QStringLiteral("Scene 3"));
	standin::renderFrame();
	EXPECT_EQ(standin::displayInfo(support::displayOf(probe.preview)).lastDraw.sourceName, "Scene 3");
}

TEST_F(PanelChoices, RebuildingLoadingAndResettingNeverSave)
{
	UserActions::chooseItem(probe.modeCombo, modeIndex(FixedScene));
	processEvents();
	UserActions::chooseItem(probe.fixedCombo, probe.fixedCombo->findText(QStringLiteral("Scene 2")));
	processEvents();
	ASSERT_EQ(host().saveRequests(), 2);
	const std::string fixedUuid = uuidOf(scene("Scene 2")).toStdString();

	// Host changes rebuild the fixed-scene list with its signals blocked.
	host().renameScene(scene("Scene 2"), "Stage");
	host().addScene("Scene 4");
	host().moveScene(0, 3);
	host().setStudioMode(true);
	host().setStudioMode(false);
	processEvents();
	EXPECT_EQ(probe.fixedCombo->count(), 4);
	EXPECT_EQ(probe.fixedCombo->currentText(), QStringLiteral("Stage"));
	EXPECT_EQ(probe.statusLabel->text(), QStringLiteral("Stage"));
	EXPECT_EQ(host().saveRequests(), 2);

	// Another collection: cleanup resets, loading reads its (absent) state.
	host().switchCollection("Second");
	processEvents();
	EXPECT_EQ(probe.modeCombo->currentData().toInt(), static_cast<int>(AllScenes));
	EXPECT_EQ(probe.tiles().size(), 3u);
	EXPECT_EQ(host().saveRequests(), 2);

	// Back again: the saved mode and fixed scene return, still without a save.
	host().switchCollection("Untitled");
	processEvents();
	EXPECT_EQ(probe.modeCombo->currentData().toInt(), static_cast<int>(FixedScene));
	EXPECT_EQ(probe.fixedCombo->currentText(), QStringLiteral("Stage"));
	EXPECT_EQ(probe.statusLabel->text(), QStringLiteral("Stage"));
	EXPECT_EQ(host().saveRequests(), 2);
	obs_frontend_save();
	EXPECT_EQ(savedString("fixed_scene_uuid"), fixedUuid);
}

// Each preview is a native window of its own; the widgets above it, up to the
// host's main window (the host's Scenes panel among them), stay plain widgets,
// as they do above the host's own displays, but for a tile and the grid's
// viewport. (Qt itself gives the siblings of a native widget native windows:
// the grid's scroll area, beside the panel's own preview, is one; it must not
// turn the widgets above it native in turn.)
namespace {

bool besidePreview(QWidget *widget)
{
	const QList<QWidget *> siblings =
		widget->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
	return std::any_of(siblings.begin(), siblings.end(), [widget](QWidget *sibling) {
		return sibling != widget && sibling->testAttribute(Qt::WA_PaintOnScreen);
	});
}

} // namespace

// The single preview alone has a native window, and leaves the widgets above it
// plain; the grid's tiles are painted by Qt and have none.
TEST_F(PanelChoices, OnlyTheSinglePreviewHasANativeWindow)
{
	for (Mode mode : {AllScenes, FollowProgram}) {
		SCOPED_TRACE(static_cast<int>(mode));
		if (mode != AllScenes) {
			UserActions::chooseItem(probe.modeCombo, modeIndex(mode));
			processEvents();
		}
		std::vector<QWidget *> surfaces;
		if (mode == AllScenes) {
			ASSERT_FALSE(probe.tiles().empty());
			surfaces.push_back(probe.viewport());
		} else {
			surfaces.push_back(probe.preview);
		}
		ASSERT_FALSE(surfaces.empty());
		for (QWidget *surface : surfaces) {
			if (mode == AllScenes)
				EXPECT_EQ(surface->internalWinId(), 0u) << "the grid has a native window";
			else
				ASSERT_NE(surface->internalWinId(), 0u) << "a shown preview has no native window";
			for (QWidget *above = surface->parentWidget(); above && !above->isWindow();
			     above = above->parentWidget()) {
				if (besidePreview(above))
					continue;
				EXPECT_FALSE(above->testAttribute(Qt::WA_NativeWindow))
					<< above->metaObject()->className();
				EXPECT_EQ(above->internalWinId(), 0u) << above->metaObject()->className();
			}
		}
	}
}

TEST_F(PanelChoices, CleanupWaitsInAllScenesWithoutSaving)
{
	UserActions::chooseItem(probe.modeCombo, modeIndex(FixedScene));
	processEvents();
	ASSERT_EQ(host().saveRequests(), 1);

	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
	processEvents();
	EXPECT_EQ(probe.modeCombo->currentData().toInt(), static_cast<int>(AllScenes));
	EXPECT_EQ(probe.fixedCombo->count(), 0);
	EXPECT_EQ(probe.statusLabel->text(), QStringLiteral("Waiting for the scene collection…"));
	EXPECT_TRUE(probe.tiles().empty());
	// Nothing is held that the preview could draw.
	for (obs_source_t *each : host().scenes())
		EXPECT_EQ(standin::clientRefCount(each), 0) << obs_source_get_name(each);
	EXPECT_EQ(host().saveRequests(), 1);

	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED);
	processEvents();
	EXPECT_EQ(probe.tiles().size(), 3u);
	obs_frontend_save();
	EXPECT_EQ(savedInt("mode"), static_cast<int>(AllScenes));
	EXPECT_EQ(savedString("fixed_scene_uuid"), "");
}

} // namespace

// The grid holds no widget per scene: the panel has as many widgets with a
// thousand scenes as with ten, in view or scrolled, filtered or not.
TEST_F(PanelChoices, TheGridHasTheSameWidgetsAtTenScenesAsAtAThousand)
{
	activateMainWindow();
	const auto widgets = [this] { return probe.dock->findChildren<QWidget *>().size(); };
	for (int i = static_cast<int>(host().scenes().size()); i < 10; i++)
		host().addScene("Scene " + std::to_string(i + 1));
	processEvents();
	ASSERT_EQ(probe.tiles().size(), 10u);
	const qsizetype atTen = widgets();

	for (int i = 10; i < 1000; i++)
		host().addScene("Scene " + std::to_string(i + 1));
	processEvents();
	ASSERT_EQ(probe.tiles().size(), 1000u);
	EXPECT_EQ(widgets(), atTen);

	probe.grid->verticalScrollBar()->setValue(probe.grid->verticalScrollBar()->maximum());
	processEvents();
	EXPECT_EQ(widgets(), atTen);
	probe.grid->setFocus(Qt::OtherFocusReason);
	type(QStringLiteral("99"));
	ASSERT_TRUE(probe.filterField->isVisible());
	EXPECT_EQ(widgets(), atTen);
}
