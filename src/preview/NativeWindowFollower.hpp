#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Qt places a native child window when its own widget moves or resizes, but
// not when a plain (alien) widget above it moves: the single preview in the
// host's Scenes panel, docked at the bottom of the main window (or at its
// right), moves with the dock when the window grows or its status bar shows
// while keeping its size, and its window would stay where it was and draw over
// its neighbours. A follower watches the plain widgets between a native widget
// and its native parent and puts the window back whenever one of them moves.
class NativeWindowFollower : public QObject {
public:
	// Makes sure the native chain that `widget` belongs to is followed: its
	// highest native widget below a plain one gets a follower, once.
	static void follow(QWidget *widget);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	explicit NativeWindowFollower(QWidget *widget); // owned by `widget`
	void watchAncestors();
	// Puts the native window, if there is one, back over its widget.
	void place();

	QWidget *widget;
	QList<QPointer<QWidget>> ancestors;
};
