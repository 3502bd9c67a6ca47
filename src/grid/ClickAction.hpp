#pragma once

#include "common/WidgetNames.hpp"

// What a click on a tile does, the user's choice: it switches (the preview in
// studio mode), or only a double-click switches and a click moves the
// keyboard's frame, or switching from the grid is locked.
enum class ClickAction { Switch, DoubleClick, Locked };

// Each choice in the order of the values: its stored text, its menu entry's
// text key and object name.
struct ClickActionRule {
	ClickAction value;
	const char *key;
	const char *textKey;
	const char *objectName;
};

inline constexpr ClickActionRule clickActionRules[] = {
	{ClickAction::Switch, "Click", "ClickSwitches", WidgetName::clickSwitches},
	{ClickAction::DoubleClick, "DoubleClick", "DoubleClickSwitches", WidgetName::doubleClickSwitches},
	{ClickAction::Locked, "Locked", "SwitchingLocked", WidgetName::switchingLocked},
};

// The user's stored choice; a click switches when nothing usable is stored.
ClickAction readClickAction();
// Stores the choice when it differs from what is stored; logs when the file cannot be written.
void storeClickAction(ClickAction action);
