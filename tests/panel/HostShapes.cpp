/*
 * Builds a table of named alterations to a host's Scenes panel, each a function applied to pieces
 * that were already found. A shape works on the objects through those pointers, so it can rename
 * or move a piece that a later search by name would miss. The functions use their pieces without
 * null checks, so the search must have found them first.
 */
#include "HostShapes.hpp"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QDockWidget>
#include <QGridLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>

namespace {

// The object stays alive and in place, but a search for the exact old name misses it: "scenes"
// becomes "scenesRenamed".
void rename(QObject *object)
{
	object->setObjectName(object->objectName() + QStringLiteral("Renamed"));
}

// The widgets the holder's layout manages, in order; the layout itself is deleted.
QList<QWidget *> dropLayout(QWidget *holder)
{
	QList<QWidget *> widgets;
	QLayout *layout = holder->layout();
	for (int i = 0; i < layout->count(); i++) {
		if (QWidget *widget = layout->itemAt(i)->widget())
			widgets.append(widget);
	}
	// The widgets are collected first because the layout's items go with it. The widgets
	// themselves survive as the holder's children, and the holder can take a new layout only once
	// the old one is gone.
	delete layout;
	return widgets;
}

void gridLayoutHolder(const HostPieces &pieces)
{
	const QList<QWidget *> widgets = dropLayout(pieces.listHolder);
	auto *grid = new QGridLayout(pieces.listHolder);
	for (int i = 0; i < widgets.size(); i++)
		grid->addWidget(widgets[i], i, 0);
}

// The list sits in a row nested inside the holder's box layout, not in that layout itself.
void nestListInRow(const HostPieces &pieces)
{
	auto *box = qobject_cast<QBoxLayout *>(pieces.listHolder->layout());
	// Read before the removal, so that the row takes the list's old slot. Afterwards the box
	// layout's own indexOf gives -1 for the list, although the holder is still its parent.
	const int index = box->indexOf(pieces.sceneList.data());
	box->removeWidget(pieces.sceneList);
	auto *row = new QHBoxLayout;
	box->insertLayout(index, row);
	row->addWidget(pieces.sceneList);
}

void leaveGroup(QAction *action)
{
	action->actionGroup()->removeAction(action);
}

} // namespace

const std::vector<HostShape> &misshapenHosts()
{
	static const std::vector<HostShape> shapes = {
		{"NoViewModeMenu", [](const HostPieces &p) { rename(p.viewModeMenu); }},
		{"NoScenesDock", [](const HostPieces &p) { rename(p.scenesDock); }},
		{"NoSceneList", [](const HostPieces &p) { rename(p.sceneList); }},
		{"ListHolderWithGridLayout", gridLayoutHolder},
		{"ListHolderWithoutLayout", [](const HostPieces &p) { dropLayout(p.listHolder); }},
		{"ListNestedInAnotherLayout", nestListInRow},
		{"NoListModeAction", [](const HostPieces &p) { rename(p.listMode); }},
		{"NoGridModeAction", [](const HostPieces &p) { rename(p.gridMode); }},
		{"ListModeActionNotInMenu", [](const HostPieces &p) { p.viewModeMenu->removeAction(p.listMode); }},
		{"GridModeActionNotInMenu", [](const HostPieces &p) { p.viewModeMenu->removeAction(p.gridMode); }},
		{"ModeActionsInDifferentGroups",
		 [](const HostPieces &p) {
			 leaveGroup(p.gridMode);
			 // The main window owns the new group, which therefore outlives this call; the list
			 // action stays in the old group.
			 auto *other = new QActionGroup(p.mainWindow);
			 other->addAction(p.gridMode);
		 }},
		{"ModeActionsInNoGroup",
		 [](const HostPieces &p) {
			 leaveGroup(p.listMode);
			 leaveGroup(p.gridMode);
		 }},
		{"ListModeActionInNoGroup", [](const HostPieces &p) { leaveGroup(p.listMode); }},
		{"GridModeActionInNoGroup", [](const HostPieces &p) { leaveGroup(p.gridMode); }},
	};
	return shapes;
}
