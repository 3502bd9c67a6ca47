#pragma once

#include <QListView>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemModel;
class QAction;
class QListWidget;
class QWidget;

// Ties the module into the host's Scenes panel: the live-preview entry of the
// view-mode menu, the panel placed behind the host's scenes list, the switch
// between the two and the host's rename shortcut while the list is hidden.
class ScenePanel : public QObject {
public:
	~ScenePanel() override;

	// Told of every switch between the list view (false) and the live-preview view (true).
	std::function<void(bool)> onLivePreviewChanged;

	QAbstractItemModel *sceneModel() const;
	void setLivePreviewActive(bool active);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	ScenePanel() = default;
	friend ScenePanel *installScenePanel(QWidget *mainWindow, QWidget *dock, const QString &actionText);

	void showViewModeMenu(const QPoint &pos);
	void showSceneContextMenu(QEvent *event);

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
