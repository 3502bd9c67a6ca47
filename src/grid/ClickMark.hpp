#pragma once

#include "ClickAction.hpp"

#include <QWidget>

class QLabel;

// Above the grid while a click does not switch scenes: a padlock and
// "Switching locked", or "Double-click to switch"; hidden while a click
// switches. Screen readers read it by its name, which is its text.
class ClickMark : public QWidget {
public:
	explicit ClickMark(QWidget *parent);

	void setAction(ClickAction action);
	// What the mark says now; empty while hidden.
	QString text() const;

private:
	QLabel *icon = nullptr;
	QLabel *label = nullptr;
};
