#pragma once

#include <QString>

class QListWidget;

// Moves a scene in the host's order the host's own way, as its move up and
// move down do: the scenes list's item is taken and put back with the list's
// signals blocked, so that neither program nor preview changes, and the list
// then reports the reorder, on which the host refreshes its Multiview. The
// host reads its order, and saves it, from the list's items. The item is
// matched by the scene's name, as the host matches its own.
// Returns whether the scene moved.
bool moveHostScene(QListWidget *list, const QString &name, int to);

// Has the host refresh its Multiview, as after a reorder, with nothing moved:
// the list reports a reorder, the one way the host lets a plug-in ask.
void refreshHostMultiview(QListWidget *list);
