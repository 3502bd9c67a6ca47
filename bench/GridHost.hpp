#pragma once

#include <standin/Host.hpp>

#include <support/GridTiles.hpp>

#include <QPersistentModelIndex>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QLineEdit;
class QListView;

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
	// The grid's view, or null.
	QListView *grid() const;
	// Tiles of the grid that intersect its viewport.
	long tilesInView() const;
	// Tiles in the grid, in view or not (the rows the filter leaves), and
	// every tile the panel has (one row per scene, the filter's or not).
	long tilesShown() const;
	std::vector<QPersistentModelIndex> everyTile() const;
	// Whether `tiles` (everyTile() earlier) are still every tile the panel
	// has, the same rows in the same places: none was made anew.
	bool sameTiles(const std::vector<QPersistentModelIndex> &tiles) const;
	// The names of the tiles in the grid, in order, and the host's scenes.
	QStringList tileNames() const;
	QStringList sceneNames();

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
	// Resident memory of this process in bytes, and of it the heap's bytes in
	// use: pages a host before this one freed stay resident, where the heap
	// counts what is held now.
	static long residentBytes();
	static long heapBytes();

private:
	QTemporaryDir folder;
	std::unique_ptr<standin::Host> current;
	bool loaded = false;
};
