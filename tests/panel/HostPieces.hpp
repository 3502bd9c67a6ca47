#pragma once

#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

// The host's Scenes panel pieces, found under a main window by the names the
// plug-in looks for and held weakly, so that tests can still reach them after a
// host shape has renamed or moved them.
struct HostPieces {
	QPointer<QMainWindow> mainWindow;
	QPointer<QMenu> viewModeMenu;
	QPointer<QDockWidget> scenesDock;
	QPointer<QListWidget> sceneList;
	QPointer<QWidget> listHolder; // the list's parent widget
	QPointer<QAction> listMode;
	QPointer<QAction> gridMode;

	static HostPieces find(QMainWindow *mainWindow);
	// The plug-in's live-preview entry in the view-mode menu, or null.
	QAction *livePreviewEntry() const;
	// How many entries of the view-mode menu carry the plug-in's object name.
	int livePreviewEntries() const;
};
