#pragma once

// The host's scenes list: a QListWidget whose class is named SceneTree, as the
// real host's is, outside any namespace so that its meta-object reports that
// name. Whoever rearranges its rows the host's way (signals blocked around a
// take and an insert) emits scenesReordered() afterwards, by name through
// QMetaObject::invokeMethod; the host refreshes its Multiview on it.

#include <QListWidget>

class SceneTree : public QListWidget {
	Q_OBJECT

public:
	explicit SceneTree(QWidget *parent = nullptr);

signals:
	void scenesReordered();
};
