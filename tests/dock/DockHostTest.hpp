#pragma once

#include "DockProbe.hpp"
#include "HostFixture.hpp"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// The real module in the stand-in host, reached the way the user reaches it:
// the live-preview entry of the Scenes panel's view-mode menu. The graphics
// thread does not run; tests render frames on demand.
class DockHostTest : public HostFixture {
protected:
	void SetUp() override;
	standin::HostOptions hostOptions() override;

	// The user quits and starts the host again, the collection now handing back
	// `moduleData` (JSON) as the module's saved object.
	void restartWithSavedState(const std::string &moduleData);
	// The user picks the live-preview entry of the view-mode menu.
	void showLivePreview();
	// The host's main window is the active one, so keys reach the panel.
	void activateMainWindow();
	// The wheel turned over the middle of `widget` by `delta` eighths of a
	// degree, through the window system: the event travels up from the widget
	// as a real wheel's does.
	void wheelOver(QWidget *widget, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
	// A right-click on the middle of `widget` through the window system, which
	// turns the press into a context-menu event as a real mouse's does; a menu
	// it opens runs its own loop before this returns.
	static void rightClickThroughWindowSystem(QWidget *widget);
	// The same at `at`, in the widget's coordinates (a tile's centre in the grid's viewport).
	static void rightClickThroughWindowSystem(QWidget *widget, const QPoint &at);

	// Opens a menu with `open`, then clicks each entry of `path` (object
	// names) as its menu opens. Returns the object names of the first menu's
	// shown entries ("-" for a separator), or nothing when the path could not
	// be walked (every menu is then closed with Escape).
	QStringList walkMenu(const std::function<void()> &open, const QStringList &path);
	// The same in the panel's menu (a right-click on the panel's corner), or
	// in the tile's own menu (a right-click on the tile's centre).
	QStringList chooseFromPanelMenu(const QStringList &path);
	QStringList chooseFromTileMenu(const QString &scene, const QStringList &path);

	// The keyboard, as a user's keys reach the widget that has it.
	// The tile that has the keyboard, or an invalid one, and its scene ("<none>").
	GridTile keyboardTile() const;
	std::string keyboardScene() const;
	void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
	void type(const QString &text);
	// From the panel's mode selector, one Tab.
	void tabIntoGrid();
	// The tile shows the keyboard's frame: the theme's highlight colour inside its border.
	bool showsKeyboardFrame(const GridTile &tile) const;
	// A left click, or a double-click, on the middle of the tile's picture, as a user's mouse makes it.
	void clickTile(const GridTile &tile);
	void doubleClickTile(const GridTile &tile);

	obs_source_t *scene(const std::string &name) { return host().scene(name); }
	static QString uuidOf(obs_source_t *source);
	// A key of the module's object as the host last saved it in the current collection.
	std::string savedString(const char *key);
	long long savedInt(const char *key);

	// Scenes of the collection the host starts with; set before SetUp.
	std::vector<std::string> startScenes = {"Scene 1", "Scene 2", "Scene 3"};
	DockProbe probe;

private:
	void findPanel();
};
