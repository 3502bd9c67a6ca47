/*
 * Looks for an active popup menu every millisecond and reacts once to each new one: the first goes
 * to the caller's action, later ones get Escape.
 */
#include "PopupWatcher.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

PopupWatcher::PopupWatcher(std::function<void(QMenu *)> act_) : act(std::move(act_))
{
	// The popup opens inside a call that blocks; the timer runs in the menu's loop.
	timer.setInterval(1);
	QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
	timer.start();
}

void PopupWatcher::poll()
{
	auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
	if (!menu || !menu->isVisible()) {
		current = nullptr;
		return;
	}
	if (menu == current)
		return;
	// Recorded before acting, because the action may itself process events and poll again; the
	// same menu is then skipped.
	current = menu;
	if (++opened == 1)
		act(menu);
	else
		dismiss(menu);
}

PopupWatcher::~PopupWatcher()
{
	timer.stop();
}

void PopupWatcher::choose(QMenu *menu, QAction *entry)
{
	const QPoint at = menu->actionGeometry(entry).center();
	QTest::mouseMove(menu, at);
	QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
}

void PopupWatcher::dismiss(QMenu *menu)
{
	QTest::keyClick(menu, Qt::Key_Escape);
}
