// The panel's choices of which scenes the grid shows and what a click on a
// tile does: "Show hidden scenes", "Only scenes shown in Multiview" and the
// click behaviour, chosen from the panel's context menu and kept as the
// user's preferences.
#include "ChoiceMenu.hpp"
#include "Vantelo.hpp"
#include "common/ModuleText.hpp"
#include "common/UserPreferences.hpp"
#include "common/WidgetNames.hpp"

#include "grid/SceneGrid.hpp"

#include <QAction>
#include <QMenu>

namespace {

constexpr char showHiddenKey[] = "ShowHiddenScenes";
constexpr char onlyMultiviewKey[] = "OnlyMultiviewScenes";

} // namespace

QAction *Vantelo::addPreferenceToggle(const char *textKey, const char *objectName, const char *key, const char *failure,
				      void (SceneGrid::*apply)(bool))
{
	auto *action = new QAction(moduleText(textKey), this);
	action->setObjectName(QLatin1String(objectName));
	action->setCheckable(true);
	const bool on = readPreferenceFlag(key);
	action->setChecked(on);
	(grid->*apply)(on);
	connect(action, &QAction::toggled, this, [this, key, failure, apply](bool checked) {
		(grid->*apply)(checked);
		storePreferenceFlag(key, checked, failure);
		scheduleRefresh();
	});
	addAction(action);
	return action;
}

void Vantelo::buildSceneChoices()
{
	showHiddenAction =
		addPreferenceToggle("ShowHiddenScenes", WidgetName::showHidden, showHiddenKey,
				    "[Vantelo] Could not save the hidden scenes preference", &SceneGrid::setShowHidden);
	onlyMultiviewAction = addPreferenceToggle("OnlyMultiviewScenes", WidgetName::onlyMultiview, onlyMultiviewKey,
						  "[Vantelo] Could not save the Multiview scenes preference",
						  &SceneGrid::setOnlyMultiviewScenes);
	const ClickAction clicks = readClickAction();
	grid->setClickAction(clicks);
	clickMenu = addChoiceMenu(this, {"ClickBehaviour", WidgetName::clickMenu, WidgetName::clickAction},
				  clickActionRules, static_cast<int>(clicks), [this](int chosen) {
					  grid->setClickAction(static_cast<ClickAction>(chosen));
					  storeClickAction(static_cast<ClickAction>(chosen));
				  });
}

void Vantelo::showSceneChoices(bool shown)
{
	for (QAction *entry : {showHiddenAction, onlyMultiviewAction, clickMenu->menuAction()})
		entry->setVisible(shown);
}
