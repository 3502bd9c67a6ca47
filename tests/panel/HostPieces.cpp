/*
 * Searches a main window once by exact object name and leaves a piece null where nothing is found.
 * The two menu queries read the menu's current actions at each call, so they follow entries added
 * or removed after the search.
 */
#include "HostPieces.hpp"

#include <WidgetNames.hpp>

#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>

namespace {
const QString livePreviewName = QLatin1String(WidgetName::livePreviewAction);
}

HostPieces HostPieces::find(QMainWindow *mainWindow)
{
	HostPieces pieces;
	pieces.mainWindow = mainWindow;
	pieces.viewModeMenu = mainWindow->findChild<QMenu *>(QStringLiteral("sceneListModeMenu"));
	pieces.scenesDock = mainWindow->findChild<QDockWidget *>(QStringLiteral("scenesDock"));
	// The list is searched for inside the dock only, so without the dock the list and its holder
	// both stay null.
	if (pieces.scenesDock)
		pieces.sceneList = pieces.scenesDock->findChild<QListWidget *>(QStringLiteral("scenes"));
	if (pieces.sceneList)
		pieces.listHolder = pieces.sceneList->parentWidget();
	pieces.listMode = mainWindow->findChild<QAction *>(QStringLiteral("actionSceneListMode"));
	pieces.gridMode = mainWindow->findChild<QAction *>(QStringLiteral("actionSceneGridMode"));
	return pieces;
}

QAction *HostPieces::livePreviewEntry() const
{
	if (!viewModeMenu)
		return nullptr;
	for (QAction *action : viewModeMenu->actions()) {
		if (action->objectName() == livePreviewName)
			return action;
	}
	return nullptr;
}

// Unlike the lookup, which stops at the first match, this exposes duplicates: two such entries
// give 2, and a missing menu gives 0.
int HostPieces::livePreviewEntries() const
{
	int count = 0;
	if (viewModeMenu) {
		for (QAction *action : viewModeMenu->actions())
			count += action->objectName() == livePreviewName ? 1 : 0;
	}
	return count;
}
