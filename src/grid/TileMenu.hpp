#pragma once

#include <obs.h>

#include <QMenu>
#include <QString>

#include <functional>

// A tile's own menu: what the host's scenes list offers for a scene (switching,
// a projector, a screenshot, filters, renaming, the Multiview), and hiding it
// in the panel. The scene is found again by its UUID when an entry is chosen,
// so an entry does nothing once the scene is gone. Opening the menu changes
// nothing in the host.
class TileMenu : public QMenu {
public:
	struct State {
		bool studioMode = false;
		bool locked = false; // switching from the grid is locked: its switching entries are off
		bool hidden = false; // hidden in the panel
	};
	TileMenu(const QString &uuid, const State &state, QWidget *parent);

	// Asked for by the entries; each gets the scene's UUID.
	std::function<void(const QString &)> onRename;
	std::function<void(const QString &, bool hidden)> onHide;
	std::function<void(const QString &)> onMultiviewChanged;

private:
	void addSwitching(const State &state);
	void addProjectors();
	QAction *addSceneAction(const char *textKey, const char *objectName, void (*act)(obs_source_t *));

	QString uuid;
};
