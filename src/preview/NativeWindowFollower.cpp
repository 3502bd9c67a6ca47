#include "preview/NativeWindowFollower.hpp"

#include <QEvent>
#include <QWidget>
#include <QWindow>

void NativeWindowFollower::follow(QWidget *widget)
{
	// Native windows below a native parent move with it; only the highest one
	// of the chain sits in plain widgets whose moves Qt does not pass on.
	QWidget *top = widget;
	for (QWidget *parent = top->parentWidget(); parent && !parent->isWindow() && parent->internalWinId();
	     parent = top->parentWidget())
		top = parent;
	if (top->isWindow())
		return;
	// No Q_OBJECT here, so no qobject_cast: the follower is recognised by its type.
	for (QObject *child : top->children())
		if (dynamic_cast<NativeWindowFollower *>(child))
			return;
	new NativeWindowFollower(top);
}

NativeWindowFollower::NativeWindowFollower(QWidget *widget) : QObject(widget), widget(widget)
{
	widget->installEventFilter(this);
	watchAncestors();
	place();
}

// Every ancestor up to the nearest native one, which carries its child windows itself.
void NativeWindowFollower::watchAncestors()
{
	for (const QPointer<QWidget> &ancestor : ancestors)
		if (ancestor)
			ancestor->removeEventFilter(this);
	ancestors.clear();

	for (QWidget *above = widget->parentWidget(); above && !above->isWindow() && !above->internalWinId();
	     above = above->parentWidget()) {
		above->installEventFilter(this);
		ancestors.append(above);
	}
}

void NativeWindowFollower::place()
{
	QWindow *window = widget->windowHandle();
	QWidget *nativeParent = widget->nativeParentWidget();
	if (!window || !nativeParent || widget->isWindow() || widget->size().isEmpty())
		return;

	// In the native parent's coordinates, as Qt places the window when the widget itself moves.
	const QRect placed(widget->mapTo(nativeParent, QPoint(0, 0)), widget->size());
	if (window->geometry() != placed)
		window->setGeometry(placed);
}

bool NativeWindowFollower::eventFilter(QObject *watched, QEvent *event)
{
	switch (event->type()) {
	case QEvent::Move:
		if (watched != widget)
			place();
		break;
	case QEvent::ParentChange:
		// A new chain of ancestors, and perhaps a new native parent.
		watchAncestors();
		place();
		break;
	default:
		break;
	}
	return QObject::eventFilter(watched, event);
}
