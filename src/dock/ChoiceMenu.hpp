#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

// One entry of a choice menu: the value it stands for, its text's key in the
// module's locale and its object name.
struct Choice {
	int value;
	const char *textKey;
	const char *objectName;
};

struct ChoiceMenuNames {
	const char *titleKey;   // the submenu's text, in the module's locale
	const char *menuName;   // object name of the submenu
	const char *actionName; // object name of its entry in the parent menu
};

// A submenu of the panel's context menu, added to `owner`'s actions, that
// offers one of a few choices: the current one checked, `chosen` told the
// value the user picks.
QMenu *addChoiceMenu(QWidget *owner, const ChoiceMenuNames &names, const std::vector<Choice> &choices, int current,
		     std::function<void(int)> chosen);

// The same from a preference's table, whose entries have a `value`, a
// `textKey` and an `objectName`.
template <typename Rule, std::size_t N>
QMenu *addChoiceMenu(QWidget *owner, const ChoiceMenuNames &names, const Rule (&rules)[N], int current,
		     std::function<void(int)> chosen)
{
	std::vector<Choice> choices;
	for (const Rule &rule : rules)
		choices.push_back({static_cast<int>(rule.value), rule.textKey, rule.objectName});
	return addChoiceMenu(owner, names, choices, current, std::move(chosen));
}

// Checks the entry of `value`, as after a change made other than from the menu.
void checkChoice(QMenu *menu, int value);
