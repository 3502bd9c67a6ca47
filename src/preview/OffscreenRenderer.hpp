#pragma once

#include "preview/DrawCost.hpp"
#include "preview/ThumbnailRefresh.hpp"

#include <obs.hpp>

#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;

// Draws the pictures that are shown off screen, as the host draws its own
// thumbnails: once per video frame, in the graphics thread after the host's
// own drawing, each client's scene at its size in pixels into its own place on
// one texture, the sheet. At the start of the next frame, when the host's
// drawing is done and nothing waits for it, the sheet is staged, and at the
// start of the frame after that read back; each picture is handed to its
// client on the UI thread as an image. One texture and one read-back a frame,
// however many pictures: each further picture costs little more than its
// drawing.
//
// One renderer serves every client; its two graphics-thread callbacks (the
// frame's start, and after the host's drawing) exist while any client is
// attached. A client is only a key: the graphics thread reaches no widget,
// only the scene and the size each client attached with. Graphics objects are
// made and freed only in the graphics thread; the UI thread never waits on it
// except to remove the callbacks.
class OffscreenRenderer {
public:
	// UI thread. Starts drawing `scene` (may be null), or the program output,
	// for `client` at `pixels`, or changes what is drawn for it and at which
	// size. The scene is borrowed: the client holds a reference to it until it
	// attaches with another or detaches, and the graphics thread takes one of
	// its own only while it draws the client's picture. `show` gets each new
	// picture, on the UI thread, until the client detaches.
	static void attach(const void *client, QSize pixels, obs_source_t *scene, bool program,
			   std::function<void(QImage)> show);
	// UI thread. Stops drawing for the client; a picture on the way is dropped.
	static void detach(const void *client);
	// UI thread, at teardown: removes the callbacks and frees what is left.
	static void shutdown();
	// Any thread. How often each picture is drawn, from the next frame on.
	static void setRefresh(ThumbnailRefresh refresh);

	// The graphics-thread names of the renderer's work in the host's profiler:
	// the drawing, and the reading back and staging at the start of a frame.
	static const char *const profileName;
	static const char *const readProfileName;

	struct Target;
	struct Sheet;
	struct Due;

private:
	OffscreenRenderer() = default;
	static OffscreenRenderer &instance();

	static void tickCallback(void *data, float seconds);
	static void renderedCallback(void *data);
	void readBack();
	void renderFrame();
	std::vector<Due> dueNow(const std::vector<std::shared_ptr<Target>> &pass, uint64_t turn);
	void readStaged(bool &delivered, uint64_t &pixels);
	void stageDrawn(uint64_t &pixels);
	void drawSheet(const std::vector<Due> &due, uint64_t turn, uint64_t &pixels);
	void drawPicture(Target &target, const QRect &place);
	void deliver();
	void retireIfIdle();
	void removeCallbacks();

	// Guards `targets`, each target's client, scene, size and picture, and `retirePosted`.
	std::mutex mutex;
	std::vector<std::shared_ptr<Target>> targets;
	bool retirePosted = false; // a pass found nothing left and asked for the callbacks' removal

	// UI thread only.
	bool registered = false;
	QObject *courier = nullptr; // the UI thread's end of the deliveries


	// Graphics thread only, while the callbacks are registered.
	std::unique_ptr<Sheet> sheet; // made by the first pass that draws, freed by the last
	uint64_t lastFrameTime = 0;
	uint64_t passCount = 0; // passes so far: which targets take their turn, and how long each waited
	DrawCost cost;          // of this renderer's own passes, for the budget at Automatic
};
