/*
 * Builds the context menu of one scene and connects its entries to SceneActions or to the owner's
 * callbacks. The constructor looks the scene up once to fill the menu, then keeps only the UUID;
 * entries that act on the scene itself look it up again when chosen. Renaming and hiding just pass
 * the UUID on, and the owner does the work.
 */
#include "TileMenu.hpp"
#include "SceneActions.hpp"

#include "common/ModuleText.hpp"
#include "common/SceneLookup.hpp"
#include "common/WidgetNames.hpp"

TileMenu::TileMenu(const QString &sceneUuid, const State &state, QWidget *parent) : QMenu(parent), uuid(sceneUuid)
{
	setObjectName(QLatin1String(WidgetName::tileMenu));
	// This reference is released when the constructor returns, so an open menu doesn't hold the
	// scene. With no scene found, the menu stays empty.
	OBSSourceAutoRelease scene = findLiveScene(uuid);
	if (!scene)
		return;

	addSwitching(state);
	addSeparator();
	addProjectors();
	addSceneAction("Screenshot", WidgetName::screenshot, SceneActions::takeScreenshot);
	addSceneAction("Filters", WidgetName::filters, SceneActions::openFilters);
	addSeparator();

	QAction *rename = addAction(moduleText("Rename"));
	rename->setObjectName(QLatin1String(WidgetName::rename));
	// The callback is tested when the entry is chosen, so the owner can set it after construction.
	connect(rename, &QAction::triggered, this, [this] {
		if (onRename)
			onRename(uuid);
	});

	QAction *multiview = addAction(moduleText("ShowInMultiview"));
	multiview->setObjectName(QLatin1String(WidgetName::showInMultiview));
	multiview->setCheckable(true);
	// The check mark is set before toggled is connected; the other way round, opening the menu on
	// a checked scene would write to the host.
	multiview->setChecked(SceneActions::shownInMultiview(scene));
	connect(multiview, &QAction::toggled, this, [this](bool shown) {
		OBSSourceAutoRelease chosen = findLiveScene(uuid);
		if (!chosen)
			return;
		// The host is changed before the callback runs, so a handler that reads the state back
		// comes after the change.
		SceneActions::setShownInMultiview(chosen, shown);
		if (onMultiviewChanged)
			onMultiviewChanged(uuid);
	});

	QAction *hide = addAction(moduleText("HideInPanel"));
	hide->setObjectName(QLatin1String(WidgetName::hideScene));
	hide->setCheckable(true);
	// Set before connecting as well, or a hidden scene would call onHide while the menu is being
	// built.
	hide->setChecked(state.hidden);
	connect(hide, &QAction::toggled, this, [this](bool hidden) {
		if (onHide)
			onHide(uuid, hidden);
	});
}

// Set as preview in studio mode, with the transition of the scene to program; otherwise switch to it.
void TileMenu::addSwitching(const State &state)
{
	// Both texts run the same switchTo and share one object name; only the label depends on studio
	// mode.
	QAction *switchTo = addSceneAction(state.studioMode ? "SetAsPreview" : "SwitchTo", WidgetName::switchToScene,
					   SceneActions::switchTo);
	switchTo->setEnabled(!state.locked);
	if (!state.studioMode)
		return;
	QAction *transition = addSceneAction("TransitionToProgram", WidgetName::transitionToProgram,
					     SceneActions::transitionToProgram);
	transition->setEnabled(!state.locked);
}

// Full screen on each of the host's monitors, then windowed, as the host's own menu has them.
void TileMenu::addProjectors()
{
	QMenu *projectors = addMenu(moduleText("OpenProjector"));
	projectors->setObjectName(QLatin1String(WidgetName::projectorMenu));
	projectors->menuAction()->setObjectName(QLatin1String(WidgetName::projectorAction));
	const QStringList monitors = SceneActions::projectorMonitors();
	// Each connection below keeps its own copy of this lambda, which outlives the method; it
	// captures the menu, and the menu as context object ends the connections with it.
	const auto open = [this](int monitor) {
		OBSSourceAutoRelease scene = findLiveScene(uuid);
		if (scene)
			SceneActions::openProjector(scene, monitor);
	};
	for (int monitor = 0; monitor < monitors.size(); monitor++) {
		QAction *fullScreen = projectors->addAction(monitors[monitor]);
		fullScreen->setObjectName(QLatin1String(WidgetName::projectorMonitor));
		fullScreen->setData(monitor);
		connect(fullScreen, &QAction::triggered, this, [open, monitor] { open(monitor); });
	}
	if (!monitors.isEmpty())
		projectors->addSeparator();
	QAction *windowed = projectors->addAction(moduleText("WindowedProjector"));
	windowed->setObjectName(QLatin1String(WidgetName::projectorWindow));
	// Monitors count from 0 in the order of the list, so -1 is free to ask for a window.
	connect(windowed, &QAction::triggered, this, [open] { open(-1); });
}

QAction *TileMenu::addSceneAction(const char *textKey, const char *objectName, void (*act)(obs_source_t *))
{
	// textKey and objectName are used only during this call; the connection keeps just the menu
	// and the function pointer, so act can't carry state of its own.
	QAction *action = addAction(moduleText(textKey));
	action->setObjectName(QLatin1String(objectName));
	connect(action, &QAction::triggered, this, [this, act] {
		OBSSourceAutoRelease scene = findLiveScene(uuid);
		if (scene)
			act(scene);
	});
	return action;
}
