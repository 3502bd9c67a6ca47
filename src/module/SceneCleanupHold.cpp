#include "SceneCleanupHold.hpp"

#include "common/SceneList.hpp"

SceneCleanupHold::SceneCleanupHold() = default;

SceneCleanupHold::~SceneCleanupHold() = default;

void SceneCleanupHold::take()
{
	// The new references come before the old ones go, so no scene held both times drops to none.
	auto taken = std::make_unique<SceneList>();
	scenes = std::move(taken);
}

void SceneCleanupHold::release()
{
	scenes.reset();
}
