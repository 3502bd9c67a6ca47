#pragma once

// The host's main window with the Scenes panel pieces: the "scenesDock" dock
// holding the "scenes" list (a SceneTree) in a vertical box layout, the
// view-mode menu "sceneListModeMenu" with its exclusive list and grid actions,
// the F2 rename action on the dock, and the scene context menu run from the
// list's customContextMenuRequested handler.

#include "SceneTree.hpp"

#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

namespace standin::frontend {

// What the user does in the panel, handed to the host by scene UUID.
struct HostWindowHooks {
	std::function<void(const std::string &uuid)> selected; // the user made a scene current
	std::function<void(const std::string &uuid, const std::string &name)> renamed;
	std::function<void(const std::string &uuid)> duplicate;
	std::function<void(const std::string &uuid)> remove;
	std::function<void(int from, int to)> move;
	// The list's rows were inserted, moved or rearranged from outside the
	// host, its signals blocked or not; rowCount() and rowUuids() tell them.
	std::function<void()> rowsRearranged;
	std::function<void()> scenesReordered; // the list's scenesReordered()
};

class HostWindow {
public:
	explicit HostWindow(HostWindowHooks hooks);
	~HostWindow(); // deletes the main window if it still exists
	HostWindow(const HostWindow &) = delete;
	HostWindow &operator=(const HostWindow &) = delete;

	QMainWindow *window() const { return mainWindow; }
	QDockWidget *dock() const { return scenesDock; }
	QListWidget *list() const { return sceneList; }
	QMenu *viewModeMenu() const { return modeMenu; }
	QAction *listModeAction() const { return listMode; }
	QAction *gridModeAction() const { return gridMode; }
	QAction *renameAction() const { return rename; }
	int contextMenusShown() const { return contextMenus; }

	// Rows follow the host's scenes; each edit inserts, removes or moves rows
	// so that the list's model reports it. Host-made changes never reach the hooks.
	void insertRow(int row, const std::string &name, const std::string &uuid);
	void removeRow(int row);
	void moveRow(int from, int to);
	void setRowName(const std::string &uuid, const std::string &name);
	void setCurrent(const std::string &uuid); // empty: no current row
	void clearRows();

	int rowCount() const;
	// The rows' scene UUIDs, in row order; empty for a row of no scene.
	std::vector<std::string> rowUuids() const;

private:
	void build();
	void buildViewModeMenu();
	void buildRenameAction();
	void connectList();
	void showContextMenu(const QPoint &pos);
	struct ContextEntries {
		QAction *duplicate, *rename, *remove, *up, *down, *top, *bottom;
	};
	void runContextEntry(QAction *chosen, const ContextEntries &entries, const std::string &uuid, int row);
	QListWidgetItem *item(const std::string &uuid) const;

	HostWindowHooks hooks;
	QPointer<QMainWindow> mainWindow;
	QPointer<QDockWidget> scenesDock;
	QPointer<SceneTree> sceneList;
	QPointer<QMenu> modeMenu;
	QPointer<QAction> listMode;
	QPointer<QAction> gridMode;
	QPointer<QAction> rename;
	int contextMenus = 0;
	bool hostChange = false; // set while the host itself edits the list
};

} // namespace standin::frontend
