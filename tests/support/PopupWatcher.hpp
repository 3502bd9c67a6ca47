#pragma once

#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAction;

// Acts on the next popup menu that opens, from inside the menu's own modal
// loop: QMenu::exec does not return until the popup is used or dismissed.
// Any further popup is dismissed and counted, so that a fault never leaves a
// test waiting in a menu nobody closes.
class PopupWatcher {
public:
	explicit PopupWatcher(std::function<void(QMenu *)> act);
	~PopupWatcher();

	bool fired() const { return opened > 0; }
	int menusOpened() const { return opened; }

	// What a user does with an open menu.
	static void choose(QMenu *menu, QAction *entry); // a left click on the entry
	static void dismiss(QMenu *menu);                // Escape

private:
	void poll();

	QTimer timer;
	std::function<void(QMenu *)> act;
	QPointer<QMenu> current;
	int opened = 0;
};
