#pragma once

// The demo host's controls for what a user of the real host does that the
// plug-in reacts to: studio mode on and off, the transition, a new scene, saving,
// switching and creating scene collections, and quitting (Ctrl+Q). They sit in a
// "Controls" tool bar and in the File and Scene Collection menus.

#include <QAction>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace standin::frontend {

struct HostControlHooks {
	std::function<void(bool on)> studioMode;
	std::function<void()> transition;
	std::function<std::string()> suggestSceneName;
	std::function<void(const std::string &name)> addScene;
	std::function<void()> save;
	std::function<std::vector<std::string>()> collections;
	std::function<std::string()> currentCollection;
	std::function<void(const std::string &name)> switchCollection;
};

class HostControls {
public:
	HostControls(QMainWindow *window, HostControlHooks hooks);

	// Shows the host's studio mode on the toggle; the transition only works in studio mode.
	void showStudioMode(bool on);

	QAction *studioModeAction() const { return studio; }
	QAction *transitionAction() const { return transition; }
	QAction *addSceneAction() const { return addScene; }
	QAction *quitAction() const { return quit; }

private:
	void buildFileMenu();
	void buildToolBar();
	void buildCollectionMenu();
	void fillCollectionMenu();
	void askForScene();
	void askForCollection();

	QPointer<QMainWindow> window;
	HostControlHooks hooks;
	QPointer<QMenu> collectionMenu;
	QPointer<QAction> studio;
	QPointer<QAction> transition;
	QPointer<QAction> addScene;
	QPointer<QAction> quit;
};

} // namespace standin::frontend
