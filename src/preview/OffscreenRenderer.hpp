#pragma once

#include "preview/ThumbnailRefresh.hpp"

#include <obs.hpp>

#include <QImage>
#include <QSize>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class PreviewSurface;
class QObject;

// Draws the scenes of the surfaces that show their picture off screen, as the
// host draws its own thumbnails: once per video frame, in the graphics thread,
// each into a texture at the surface's size in pixels, staged and read back a
// frame later, and handed to the surface on the UI thread as an image.
//
// One renderer serves every such surface; its graphics-thread callback exists
// while any surface renders. Graphics objects are made and freed only in the
// graphics thread; the UI thread never waits on it except to remove the
// callback.
class OffscreenRenderer {
public:
	// UI thread. Starts drawing the surface at `pixels`, or changes the size.
	static void attach(PreviewSurface *surface, QSize pixels);
	// UI thread. Stops drawing the surface; a picture on the way is dropped.
	static void detach(PreviewSurface *surface);
	// UI thread, at teardown: removes the callback and frees what is left.
	static void shutdown();
	// Any thread. How often each picture is drawn, from the next frame on.
	static void setRefresh(ThumbnailRefresh refresh);

	// The graphics-thread name of the renderer's work in the host's profiler.
	static const char *const profileName;

	struct Target;

private:
	OffscreenRenderer() = default;
	static OffscreenRenderer &instance();

	static void renderedCallback(void *data);
	void renderFrame();
	void renderTarget(Target &target, obs_source_t *source, bool program, QSize pixels);
	void deliver();
	void retireIfIdle();
	void removeCallback();

	// Guards `targets`, each target's surface, size and picture, and `retirePosted`.
	std::mutex mutex;
	std::vector<std::shared_ptr<Target>> targets;
	bool retirePosted = false; // a pass found nothing left and asked for the callback's removal

	// UI thread only.
	bool registered = false;
	QObject *courier = nullptr; // the UI thread's end of the deliveries

	std::atomic<ThumbnailRefresh> refresh{ThumbnailRefresh::EveryFrame};

	// Graphics thread only, while the callback is registered.
	uint64_t lastFrameTime = 0;
	uint64_t frameCount = 0; // passes so far: which targets take their turn
};
