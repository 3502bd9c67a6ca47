#include "HostSceneOrder.hpp"

#include <QListWidget>
#include <QMetaObject>
#include <QSignalBlocker>

namespace {

int rowNamed(const QListWidget *list, const QString &name)
{
	for (int row = 0; row < list->count(); row++)
		if (list->item(row)->text() == name)
			return row;
	return -1;
}

// The host's Multiview follows this signal of its list; a host without it has
// nothing to tell.
void reportReorder(QListWidget *list)
{
	if (list->metaObject()->indexOfSignal("scenesReordered()") >= 0)
		QMetaObject::invokeMethod(list, "scenesReordered");
}

} // namespace

bool moveHostScene(QListWidget *list, const QString &name, int to)
{
	if (!list)
		return false;
	const int from = rowNamed(list, name);
	if (from < 0 || to < 0 || to >= list->count() || to == from)
		return false;
	{
		const QSignalBlocker blocker(list);
		QListWidgetItem *current = list->currentItem();
		QListWidgetItem *item = list->takeItem(from);
		list->insertItem(to, item);
		// Taking the current item moves the list's current row; it goes back,
		// still blocked, so the host's selection stays its program or preview scene.
		if (current && list->currentItem() != current)
			list->setCurrentItem(current);
	}
	reportReorder(list);
	return true;
}

void refreshHostMultiview(QListWidget *list)
{
	if (list)
		reportReorder(list);
}
