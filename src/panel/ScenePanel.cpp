#include "ScenePanel.hpp"
#include "HostSceneOrder.hpp"
#include "SceneMenuExtension.hpp"

#include "common/WidgetNames.hpp"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QKeySequence>
#include <QListWidget>
#include <QMenu>

#include <algorithm>

namespace {

template <typename T> T *findNamed(QObject *parent, const char *name)
{
	return parent->findChild<T *>(QString::fromLatin1(name), Qt::FindChildrenRecursively);
}

QAction *findLivePreviewAction(QMenu *menu)
{
	const QString name = QString::fromLatin1(WidgetName::livePreviewAction);
	for (QAction *action : menu->actions()) {
		if (action->objectName() == name)
			return action;
	}
	return nullptr;
}

bool isRenameAction(const QAction *action)
{
	return action->shortcutContext() == Qt::WidgetWithChildrenShortcut &&
	       action->shortcuts().contains(QKeySequence(Qt::Key_F2));
}

} // namespace

ScenePanel *installScenePanel(QWidget *mainWindow, QWidget *dock, const QString &actionText)
{
	// Look and test only: a host of another shape gets null with nothing changed.
	if (!mainWindow || !dock)
		return nullptr;

	auto *viewModeMenu = findNamed<QMenu>(mainWindow, "sceneListModeMenu");
	auto *scenesDock = findNamed<QDockWidget>(mainWindow, "scenesDock");
	if (!scenesDock)
		return nullptr;
	auto *list = findNamed<QListWidget>(scenesDock, "scenes");
	if (!list || !list->parentWidget() || !viewModeMenu)
		return nullptr;

	// Our entry in the menu means a panel is already in place; only its own dock gets it back.
	if (QAction *existing = findLivePreviewAction(viewModeMenu)) {
		auto *owner = dynamic_cast<ScenePanel *>(existing->parent());
		return owner && owner->dock && owner->dock.data() == dock ? owner : nullptr;
	}

	auto *layout = qobject_cast<QBoxLayout *>(list->parentWidget()->layout());
	auto *listMode = findNamed<QAction>(mainWindow, "actionSceneListMode");
	auto *gridMode = findNamed<QAction>(mainWindow, "actionSceneGridMode");
	if (!layout || layout->indexOf(list) < 0 || !listMode || !gridMode)
		return nullptr;
	const QList<QAction *> menuActions = viewModeMenu->actions();
	if (!menuActions.contains(listMode) || !menuActions.contains(gridMode))
		return nullptr;
	if (!listMode->actionGroup() || gridMode->actionGroup() != listMode->actionGroup())
		return nullptr;

	auto *panel = new ScenePanel;
	panel->mainWindow = mainWindow;
	panel->sceneList = list;
	panel->dock = dock;
	panel->listModeAction = listMode;
	panel->gridModeAction = gridMode;

	panel->addLivePreviewAction(viewModeMenu, actionText);
	panel->placeDock(layout);
	panel->watchHost(scenesDock);
	panel->connectHost();
	return panel;
}

void ScenePanel::addLivePreviewAction(QMenu *viewModeMenu, const QString &actionText)
{
	auto *action = new QAction(actionText, this);
	livePreviewAction = action;
	action->setObjectName(QString::fromLatin1(WidgetName::livePreviewAction));
	action->setCheckable(true);
	listModeAction->actionGroup()->addAction(action);
	viewModeMenu->addAction(action);
}

void ScenePanel::placeDock(QBoxLayout *layout)
{
	dock->hide();
	layout->insertWidget(layout->indexOf(sceneList.data()) + 1, dock, 1);
}

void ScenePanel::watchHost(QDockWidget *scenesDock)
{
	sceneList->viewport()->installEventFilter(this);
	sceneList->installEventFilter(this);

	const QList<QAction *> dockActions = scenesDock->actions();
	for (QAction *action : dockActions) {
		if (isRenameAction(action)) {
			renameAction = action;
			action->installEventFilter(this);
			break;
		}
	}
}

void ScenePanel::connectHost()
{
	// Whichever of the three exclusive entries becomes checked decides the view.
	const auto switchWhenChecked = [this](QAction *action, bool livePreview) {
		connect(action, &QAction::toggled, this, [this, livePreview](bool checked) {
			if (checked)
				setLivePreviewActive(livePreview);
		});
	};
	switchWhenChecked(livePreviewAction, true);
	switchWhenChecked(listModeAction, false);
	switchWhenChecked(gridModeAction, false);

	savedContextMenuPolicy = dock->contextMenuPolicy();
	dock->setContextMenuPolicy(Qt::CustomContextMenu);
	connect(dock, &QWidget::customContextMenuRequested, this, &ScenePanel::showViewModeMenu);
}

ScenePanel::~ScenePanel()
{
	// Nobody hears of the switch back: neither the dock nor the stored preference.
	onLivePreviewChanged = nullptr;
	setLivePreviewActive(false);

	if (dock && mainWindow) {
		dock->hide();
		QWidget *holder = dock->parentWidget();
		if (holder && holder->layout())
			holder->layout()->removeWidget(dock);
		dock->setContextMenuPolicy(savedContextMenuPolicy);
		dock->setParent(mainWindow);
	}
	// The live-preview action, a child, leaves the host's menu and group with the QObject base.
}

QAbstractItemModel *ScenePanel::sceneModel() const
{
	return sceneList ? sceneList->model() : nullptr;
}

void ScenePanel::setLivePreviewActive(bool active)
{
	if (active == livePreviewActive)
		return;
	if (!sceneList || !dock || !livePreviewAction || !listModeAction || !gridModeAction)
		return;

	// Set first: the toggles the actions send back below end at the test above.
	livePreviewActive = active;

	if (active) {
		livePreviewAction->setChecked(true);
		sceneList->hide();
		dock->show();
	} else {
		dock->hide();
		sceneList->show();
		// Left from code, the live-preview entry is still checked: give the host its own entry back.
		if (!listModeAction->isChecked() && !gridModeAction->isChecked()) {
			QAction *hostMode =
				sceneList->viewMode() == QListView::IconMode ? gridModeAction : listModeAction;
			hostMode->setChecked(true);
		}
	}

	// A copy, so that a callback which replaces itself or deletes the panel stays valid while it runs.
	if (const std::function<void(bool)> callback = onLivePreviewChanged)
		callback(active);
}

bool ScenePanel::moveScene(const QString &name, int to)
{
	return moveHostScene(sceneList, name, to);
}

void ScenePanel::refreshMultiview()
{
	refreshHostMultiview(sceneList);
}

void ScenePanel::addPanelEntries(QMenu &menu) const
{
	if (!dock || !listModeAction || !gridModeAction || !livePreviewAction)
		return;
	menu.addAction(listModeAction);
	menu.addAction(gridModeAction);
	menu.addAction(livePreviewAction);
	// The dock's own entries (its tile size) follow, when it shows any.
	const QList<QAction *> dockEntries = dock->actions();
	if (std::any_of(dockEntries.cbegin(), dockEntries.cend(), [](QAction *entry) { return entry->isVisible(); })) {
		menu.addSeparator();
		menu.addActions(dockEntries);
	}
}

void ScenePanel::showViewModeMenu(const QPoint &pos)
{
	if (!dock || !listModeAction || !gridModeAction || !livePreviewAction)
		return;
	QMenu menu;
	addPanelEntries(menu);
	menu.exec(dock->mapToGlobal(pos));
}

bool ScenePanel::eventFilter(QObject *watched, QEvent *event)
{
	// Only these two events are acted on. Every other one passes before the
	// host's widgets are looked at: the host's list also sends events while it
	// is being destroyed, when it is no longer a list.
	if (event->type() != QEvent::ContextMenu && event->type() != QEvent::Shortcut)
		return false;
	if (!mainWindow || !sceneList)
		return false;

	if (livePreviewActive)
		return filterRenameShortcut(watched, event);

	const bool onList = watched == sceneList.data() || watched == sceneList->viewport();
	if (event->type() == QEvent::ContextMenu && onList) {
		showSceneContextMenu(static_cast<QContextMenuEvent *>(event));
		return true;
	}
	return false;
}

bool ScenePanel::filterRenameShortcut(QObject *watched, QEvent *event)
{
	if (!renameAction || watched != renameAction.data() || event->type() != QEvent::Shortcut)
		return false;

	// Nothing to rename: the shortcut does nothing and the view stays live.
	if (!sceneList->currentItem())
		return true;

	// Bring the list back, focused, and let the host's action rename its current scene.
	setLivePreviewActive(false);
	if (sceneList)
		sceneList->setFocus(Qt::OtherFocusReason);
	return false;
}

void ScenePanel::showSceneContextMenu(QContextMenuEvent *event)
{
	QWidget *viewport = sceneList->viewport();
	const QPoint pos = viewport->mapFromGlobal(event->globalPos());

	// The host builds and runs its menu inside this emission; the extension lives just as long.
	SceneMenuExtension extension(mainWindow, livePreviewAction);
	emit sceneList->customContextMenuRequested(pos);
}
