#pragma once

#include <standin/Host.hpp>

#include <QTemporaryDir>

#include <QString>

#include <memory>
#include <set>

class QLineEdit;
class QScrollArea;
class QWidget;

// The stand-in host with N scenes and the real vantelo.so, its Scenes panel in
// the live-preview view showing the scene grid, the graphics thread stopped.
class GridHost {
public:
	// With `live` false the panel stays in the host's list view until showLivePreview.
	explicit GridHost(int scenes, bool live = true);
	~GridHost();
	GridHost(const GridHost &) = delete;
	GridHost &operator=(const GridHost &) = delete;

	standin::Host &host() { return *current; }
	bool ready() const { return loaded; }

	// The user picks the live-preview entry, or the host's own list.
	void showLivePreview();
	void showList();
	// The Scenes panel gets this width in the main window.
	void setPanelWidth(int width);
	QScrollArea *grid() const;
	// Tiles of the grid that intersect the visible part of the scroll area.
	long tilesInView() const;
	// Tiles in the grid's layout, in view or not, and every tile the panel has.
	long tilesShown() const;
	std::set<const QWidget *> everyTile() const;

	// Keys as the user types them into the grid: into the filter field once it is open.
	void type(const QString &text);
	void pressKey(int key);
	QLineEdit *filterField() const;

	// Runs the event loop until the work queued so far, and what it queues in
	// turn, is done: posted calls, zero-delay timers, deferred deletions.
	static void settle();

	// Displays of the host that are live, and of those the enabled ones.
	static long displaysLive();
	static long displaysEnabled();
	// Renders two frames, as the graphics thread does, and counts the tiles'
	// pictures drawn off screen in the last one. Untimed: the frames are not
	// the user-interface thread's work.
	static long picturesDrawn();
	// Resident memory of this process in bytes.
	static long residentBytes();

private:
	QTemporaryDir folder;
	std::unique_ptr<standin::Host> current;
	bool loaded = false;
};
