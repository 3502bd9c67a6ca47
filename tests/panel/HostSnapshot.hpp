#pragma once

#include "HostPieces.hpp"

#include <QList>
#include <QPointer>
#include <Qt>

#include <ostream>
#include <string>

class QObject;

// What a failed installation must leave as it was: the view-mode menu and the
// actions' groups, the layout holding the scenes list, the main window's
// children, and the state of the dock handed to the installer (if any).
struct HostSnapshot {
	QList<QObject *> menuActions;
	QList<QObject *> listGroupActions;
	QList<QObject *> gridGroupActions;
	QList<QObject *> holderLayoutItems; // widgets and layouts, in order
	QList<QObject *> mainWindowChildren;
	bool listHidden = false;
	QObject *dockParent = nullptr;
	bool dockHidden = false;
	Qt::ContextMenuPolicy dockPolicy = Qt::DefaultContextMenu;

	static HostSnapshot take(const HostPieces &pieces, QWidget *dock = nullptr);
	bool operator==(const HostSnapshot &other) const;
	std::string describe() const;
};

void PrintTo(const HostSnapshot &snapshot, std::ostream *out);
