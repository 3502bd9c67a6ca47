/*
 * Records the structure around the host's Scenes panel as object pointers and plain state, so that
 * snapshots from two moments can be compared. The helpers turn actions, groups and layouts into
 * ordered lists, which take stores, operator== compares and describe prints. Objects are compared
 * by identity, so a mere rename is no difference. Printing reads their names, so the objects must
 * still exist at that point.
 */
#include "HostSnapshot.hpp"

#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>

#include <sstream>

namespace {

template <typename T> QList<QObject *> objects(const QList<T *> &list)
{
	return QList<QObject *>(list.begin(), list.end());
}

// A null action and an action without a group both give an empty list.
QList<QObject *> groupActions(QAction *action)
{
	if (!action || !action->actionGroup())
		return {};
	return objects(action->actionGroup()->actions());
}

QList<QObject *> layoutItems(QWidget *holder)
{
	QList<QObject *> items;
	QLayout *layout = holder ? holder->layout() : nullptr;
	if (!layout)
		return items;
	// The layout itself comes first, so replacing it shows as a difference even if the new one
	// holds the same widgets in the same order.
	items.append(layout);
	for (int i = 0; i < layout->count(); i++) {
		QLayoutItem *item = layout->itemAt(i);
		// A spacer is neither widget nor layout and adds a null, which keeps its place in the
		// order.
		items.append(item->widget() ? static_cast<QObject *>(item->widget()) : item->layout());
	}
	return items;
}

std::ostream &operator<<(std::ostream &out, const QList<QObject *> &list)
{
	out << "[";
	for (QObject *object : list)
		out << " " << (object ? object->objectName().toStdString() : "null") << "@" << object;
	return out << " ]";
}

} // namespace

HostSnapshot HostSnapshot::take(const HostPieces &pieces, QWidget *dock)
{
	HostSnapshot snapshot;
	if (pieces.viewModeMenu)
		snapshot.menuActions = objects(pieces.viewModeMenu->actions());
	snapshot.listGroupActions = groupActions(pieces.listMode);
	snapshot.gridGroupActions = groupActions(pieces.gridMode);
	snapshot.holderLayoutItems = layoutItems(pieces.listHolder);
	if (pieces.mainWindow)
		snapshot.mainWindowChildren =
			objects(pieces.mainWindow->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
	// isHidden tells the list's own state; unlike isVisible, it does not change when a parent is
	// hidden.
	snapshot.listHidden = pieces.sceneList && pieces.sceneList->isHidden();
	// Without a dock these fields keep their defaults, so compare two snapshots only if both were
	// taken with the dock or both without.
	if (dock) {
		snapshot.dockParent = dock->parent();
		snapshot.dockHidden = dock->isHidden();
		snapshot.dockPolicy = dock->contextMenuPolicy();
	}
	return snapshot;
}

bool HostSnapshot::operator==(const HostSnapshot &other) const
{
	return menuActions == other.menuActions && listGroupActions == other.listGroupActions &&
	       gridGroupActions == other.gridGroupActions && holderLayoutItems == other.holderLayoutItems &&
	       mainWindowChildren == other.mainWindowChildren && listHidden == other.listHidden &&
	       dockParent == other.dockParent && dockHidden == other.dockHidden && dockPolicy == other.dockPolicy;
}

std::string HostSnapshot::describe() const
{
	std::ostringstream out;
	out << "menu " << menuActions << "\nlist group " << listGroupActions << "\ngrid group " << gridGroupActions
	    << "\nholder layout " << holderLayoutItems << "\nmain window children " << mainWindowChildren
	    << "\nlist hidden " << listHidden << ", dock parent " << dockParent << ", dock hidden " << dockHidden
	    << ", dock policy " << dockPolicy;
	return out.str();
}

void PrintTo(const HostSnapshot &snapshot, std::ostream *out)
{
	*out << snapshot.describe();
}
