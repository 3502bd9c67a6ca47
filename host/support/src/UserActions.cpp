/*
 * Drives widgets with simulated mouse, key and wheel events, so their own event handling runs as
 * it would for a user. A combo's list is walked by keys and a menu entry is clicked at its place.
 * A context menu can block the call that opens it, so a timer ticking in the menu's loop does the
 * work there.
 */
#include "support/UserActions.hpp"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace UserActions {

void chooseItem(QComboBox *combo, int index)
{
	combo->showPopup();
	QAbstractItemView *list = combo->view();
	// Only one of the two loops runs: from row 1 to index 3 takes two Downs. With no current row
	// it starts at -1, so index 0 takes one Down.
	int row = list->currentIndex().row();
	for (; row < index; ++row)
		QTest::keyClick(list, Qt::Key_Down);
	for (; row > index; --row)
		QTest::keyClick(list, Qt::Key_Up);
	QTest::keyClick(list, Qt::Key_Return);
}

void chooseFromMenu(QMenu *menu, QAction *entry, const QPoint &at)
{
	menu->popup(at);
	const QPoint centre = menu->actionGeometry(entry).center();
	QTest::mouseMove(menu, centre);
	QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
	// A click can leave the menu open, as on a disabled entry.
	if (menu->isVisible())
		menu->hide();
}

void leftClick(QWidget *widget)
{
	QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void rightClick(QWidget *target, const std::function<void(QMenu *)> &inMenu)
{
	rightClickAt(target, target->rect().center(), inMenu);
}

void rightClickAt(QWidget *target, const QPoint &at, const std::function<void(QMenu *)> &inMenu)
{
	// The menu's choice may delete the widget (the grid whose panel was left).
	QPointer<QWidget> widget = target;
	int opened = 0;
	QPointer<QMenu> seen;
	// The menu's own loop runs the timer: QMenu::exec returns only once the menu is used or closed.
	QTimer watch;
	watch.setInterval(5);
	QObject::connect(&watch, &QTimer::timeout, [&]() {
		auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
		if (!menu || !menu->isVisible() || menu == seen)
			return;
		// Set before the callback, since a nested event loop in it would let the timer fire again
		// for the same menu.
		seen = menu;
		// Only the first menu goes to the callback; a later one, or the first without a callback,
		// gets Escape so that its loop can end.
		if (++opened == 1 && inMenu)
			inMenu(menu);
		else
			QTest::keyClick(menu, Qt::Key_Escape);
	});
	watch.start();
	QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, at);
	QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
	QApplication::sendEvent(target, &event);
	watch.stop();
	if (widget)
		QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, at);
}

void wheel(QWidget *widget, int notches)
{
	const QPointF at = QPointF(widget->rect().center());
	// Positive notches scroll down: 3 sends three events of -120 each.
	const int step = notches > 0 ? -120 : 120;
	for (int i = 0; i < std::abs(notches); ++i) {
		QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, step), Qt::NoButton, Qt::NoModifier,
				  Qt::NoScrollPhase, false);
		QApplication::sendEvent(widget, &event);
	}
}

void typeIntoEditor(QWidget *editor, const QString &text)
{
	// In a line edit the typed text replaces the old one.
	if (auto *line = qobject_cast<QLineEdit *>(editor))
		line->selectAll();
	QTest::keyClicks(editor, text);
	QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace UserActions
