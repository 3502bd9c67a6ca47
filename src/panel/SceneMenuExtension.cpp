#include "SceneMenuExtension.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

SceneMenuExtension::SceneMenuExtension(QWidget *mainWindow_, QAction *action_)
	: mainWindow(mainWindow_), action(action_)
{
	if (QCoreApplication *app = QCoreApplication::instance())
		app->installEventFilter(this);
}

SceneMenuExtension::~SceneMenuExtension()
{
	if (QCoreApplication *app = QCoreApplication::instance())
		app->removeEventFilter(this);
}

bool SceneMenuExtension::eventFilter(QObject *watched, QEvent *event)
{
	// Every event of the application passes here while the host's menu is open:
	// the cheap tests come first.
	if (added)
		return false;
	if (event->type() != QEvent::Polish && event->type() != QEvent::Show)
		return false;
	if (watched->parent() != mainWindow.data())
		return false;
	if (!action)
		return false;

	// The host's scene menu: a direct child of the main window, untitled, with entries of its own.
	auto *menu = qobject_cast<QMenu *>(watched);
	if (!menu || !menu->title().isEmpty() || menu->actions().isEmpty())
		return false;

	added = true;
	menu->addAction(action);
	return false;
}
