#pragma once

#include <memory>

class SceneList;

// A reference to each of the host's scenes, held while the host clears its
// scene data: from its notice that it will (a collection change, or its exit)
// until its cleanup event, and never past it.
//
// The host's cleanup removes its scenes from within libobs's walk over them,
// and that walk reads the next scene from the one it has just let go. A scene
// that nobody else holds is freed there, on libobs's destruction thread, and
// when that thread is quicker than the walk (the host's threads share a busy
// processor), the walk ends early: the scenes after it stay in use past the
// cleanup ("Not all sources were cleared when clearing scene data"), and at
// exit libobs frees them twice and crashes. While these references are held,
// no scene is freed inside the walk; they go when the cleanup event arrives,
// and the host waits for the scenes' destruction right after it.
class SceneCleanupHold {
public:
	SceneCleanupHold();
	~SceneCleanupHold();
	SceneCleanupHold(const SceneCleanupHold &) = delete;
	SceneCleanupHold &operator=(const SceneCleanupHold &) = delete;

	// The host's current scenes, replacing any held before.
	void take();
	// Lets every scene go; safe when none is held.
	void release();

private:
	std::unique_ptr<SceneList> scenes;
};
