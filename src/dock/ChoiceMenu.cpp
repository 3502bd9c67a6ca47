/*
 * Builds a submenu of checkable entries that carry their values as data, by which the callback and
 * checkChoice both tell them apart.
 */
#include "ChoiceMenu.hpp"

#include "common/ModuleText.hpp"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

QMenu *addChoiceMenu(QWidget *owner, const ChoiceMenuNames &names, const std::vector<Choice> &choices, int current,
		     std::function<void(int)> chosen)
{
	auto *menu = new QMenu(moduleText(names.titleKey), owner);
	menu->setObjectName(QLatin1String(names.menuName));
	menu->menuAction()->setObjectName(QLatin1String(names.actionName));
	// The group is exclusive by default: checking one entry unchecks the others.
	auto *group = new QActionGroup(menu);
	for (const Choice &choice : choices) {
		QAction *action = menu->addAction(moduleText(choice.textKey));
		action->setObjectName(QLatin1String(choice.objectName));
		action->setCheckable(true);
		action->setChecked(choice.value == current);
		action->setData(choice.value);
		group->addAction(action);
	}
	// The group reports activated entries, not setChecked, so checkChoice does not call back. With
	// the owner as context, the connection ends when the owner is destroyed.
	QObject::connect(group, &QActionGroup::triggered, owner,
			 [chosen = std::move(chosen)](QAction *action) { chosen(action->data().toInt()); });
	owner->addAction(menu->menuAction());
	return menu;
}

void checkChoice(QMenu *menu, int value)
{
	for (QAction *action : menu->actions())
		if (action->data().toInt() == value)
			action->setChecked(true);
}
