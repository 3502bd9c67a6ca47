/*
 * Puts menus and a tool bar on a given main window and turns what the user triggers there into
 * calls to the hooks. The constructor builds the widgets once; after that, control flows out
 * through the hooks and host state comes back through showStudioMode. The collection menu is
 * different: it asks the hooks for its contents whenever it is filled. An action whose hook is
 * empty does nothing, and a missing query hook is replaced by a default value.
 */
#include "HostControls.hpp"

#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

namespace standin::frontend {

HostControls::HostControls(QMainWindow *window_, HostControlHooks hooks_) : window(window_), hooks(std::move(hooks_))
{
	buildFileMenu();
	buildToolBar();
	buildCollectionMenu();
	// Comes after buildToolBar, which creates the two actions it sets; the transition starts out
	// disabled.
	showStudioMode(false);
}

void HostControls::buildFileMenu()
{
	QMenu *file = window->menuBar()->addMenu("&File");
	file->setObjectName("fileMenu");
	QAction *save = file->addAction("&Save");
	save->setObjectName("actionSave");
	save->setShortcut(QKeySequence::Save);
	// With the window as context, Qt drops the connection when the window is destroyed. The lambda
	// uses this, so the object has to outlive any trigger.
	QObject::connect(save, &QAction::triggered, window, [this]() {
		if (hooks.save)
			hooks.save();
	});
	file->addSeparator();
	// Closing the main window is how the host quits: its exit sequence follows.
	quit = file->addAction("E&xit");
	quit->setObjectName("actionExit");
	quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
	// Lets the shortcut work while another window of the application, such as a floating dock, has
	// the focus.
	quit->setShortcutContext(Qt::ApplicationShortcut);
	QObject::connect(quit, &QAction::triggered, window, [this]() { window->close(); });
}

void HostControls::buildToolBar()
{
	auto *bar = window->addToolBar("Controls");
	bar->setObjectName("controlsToolBar");
	bar->setMovable(false);

	studio = bar->addAction("Studio Mode");
	studio->setObjectName("actionStudioMode");
	studio->setCheckable(true);
	// Connected to triggered, not toggled: setChecked in showStudioMode emits toggled but not
	// triggered, so showing the host's state does not call the hook again.
	QObject::connect(studio, &QAction::triggered, window, [this](bool on) {
		if (hooks.studioMode)
			hooks.studioMode(on);
	});

	transition = bar->addAction("Transition");
	transition->setObjectName("actionTransition");
	QObject::connect(transition, &QAction::triggered, window, [this]() {
		if (hooks.transition)
			hooks.transition();
	});

	bar->addSeparator();
	addScene = bar->addAction("Add Scene");
	addScene->setObjectName("actionAddScene");
	QObject::connect(addScene, &QAction::triggered, window, [this]() { askForScene(); });
}

void HostControls::buildCollectionMenu()
{
	collectionMenu = window->menuBar()->addMenu("Scene &Collection");
	collectionMenu->setObjectName("sceneCollectionMenu");
	// Rebuilt each time it opens, from the collection files on disk.
	QObject::connect(collectionMenu, &QMenu::aboutToShow, window, [this]() { fillCollectionMenu(); });
	fillCollectionMenu();
}

void HostControls::fillCollectionMenu()
{
	if (!collectionMenu)
		return;
	collectionMenu->clear();
	QAction *create = collectionMenu->addAction("New...");
	create->setObjectName("actionNewSceneCollection");
	QObject::connect(create, &QAction::triggered, window, [this]() { askForCollection(); });
	collectionMenu->addSeparator();

	const std::string current = hooks.currentCollection ? hooks.currentCollection() : std::string();
	std::vector<std::string> names = hooks.collections ? hooks.collections() : std::vector<std::string>();
	// A current collection missing from the list still gets an entry: names A and B with current C
	// show A, B and a checked C.
	if (!current.empty() && std::find(names.begin(), names.end(), current) == names.end())
		names.push_back(current);
	auto *group = new QActionGroup(collectionMenu);
	for (const std::string &name : names) {
		QAction *entry = collectionMenu->addAction(QString::fromStdString(name));
		entry->setCheckable(true);
		entry->setChecked(name == current);
		group->addAction(entry);
		// The name is captured by value because the entry can be triggered long after the loop and
		// its vector are gone.
		QObject::connect(entry, &QAction::triggered, window, [this, name]() {
			if (hooks.switchCollection)
				hooks.switchCollection(name);
		});
	}
}

void HostControls::askForScene()
{
	const QString suggested = QString::fromStdString(hooks.suggestSceneName ? hooks.suggestSceneName() : "Scene");
	bool ok = false;
	const QString name = QInputDialog::getText(window, "Add Scene", "Please enter the name of the scene",
						   QLineEdit::Normal, suggested, &ok);
	// Cancelling or entering blanks alone adds nothing; otherwise the outer spaces go, so " Intro
	// " is passed on as "Intro".
	if (ok && !name.trimmed().isEmpty() && hooks.addScene)
		hooks.addScene(name.trimmed().toStdString());
}

void HostControls::askForCollection()
{
	bool ok = false;
	const QString name =
		QInputDialog::getText(window, "Add Scene Collection", "Please enter the name of the scene collection",
				      QLineEdit::Normal, QString(), &ok);
	// A new name takes the same hook as switching to an existing collection, so creating it is
	// left to the hook.
	if (ok && !name.trimmed().isEmpty() && hooks.switchCollection)
		hooks.switchCollection(name.trimmed().toStdString());
}

void HostControls::showStudioMode(bool on)
{
	// The action pointers turn null when Qt deletes the actions with the window, hence the checks.
	if (studio)
		studio->setChecked(on);
	if (transition)
		transition->setEnabled(on);
}

} // namespace standin::frontend
