#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QAction;
class QBoxLayout;
class QContextMenuEvent;
class QDockWidget;
class QListWidget;
class QMenu;
class QPoint;
class QWidget;

// Ties the module into the host's Scenes panel: the live-preview entry of the
// view-mode menu, the panel placed behind the host's scenes list, the switch
// between the two and the host's rename shortcut while the list is hidden.
class ScenePanel : public QObject {
public:
	// Hands the Scenes panel back to the host: list view, the dock out of the
	// host's layout and back under the main window, the live-preview entry gone.
	~ScenePanel() override;

	// Told of every switch between the list view (false) and the live-preview view (true).
	std::function<void(bool)> onLivePreviewChanged;

	QAbstractItemModel *sceneModel() const;
	// Moves the scene of this name to `to` in the host's order; see moveHostScene.
	bool moveScene(const QString &name, int to);
	// The host's Multiview shows its scenes anew; see refreshHostMultiview.
	void refreshMultiview();
	// The panel's menu: the view entries, then the dock's own entries that show.
	void addPanelEntries(QMenu &menu) const;
	void setLivePreviewActive(bool active);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	ScenePanel() = default;
	friend ScenePanel *installScenePanel(QWidget *mainWindow, QWidget *dock, const QString &actionText);

	// Installation, once the host's pieces have been found and checked.
	void addLivePreviewAction(QMenu *viewModeMenu, const QString &actionText);
	void placeDock(QBoxLayout *layout);
	void watchHost(QDockWidget *scenesDock);
	void connectHost();

	void showViewModeMenu(const QPoint &pos);
	bool filterRenameShortcut(QObject *watched, QEvent *event);
	void showSceneContextMenu(QContextMenuEvent *event);

	QPointer<QWidget> mainWindow;
	QPointer<QListWidget> sceneList;
	QPointer<QWidget> dock;
	QPointer<QAction> listModeAction;
	QPointer<QAction> gridModeAction;
	QPointer<QAction> livePreviewAction;
	QPointer<QAction> renameAction;
	Qt::ContextMenuPolicy savedContextMenuPolicy = Qt::DefaultContextMenu;
	bool livePreviewActive = false;
};

// Finds the host's Scenes panel pieces under mainWindow and installs the panel,
// or returns null leaving everything untouched. A panel already installed for
// the same dock is returned as it is.
ScenePanel *installScenePanel(QWidget *mainWindow, QWidget *dock, const QString &actionText);
