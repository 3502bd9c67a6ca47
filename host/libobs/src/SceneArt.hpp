#pragma once

// What a scene shows on its colour when scene art is on (the demo host turns it
// on): its name in large letters and a marker that moves with time, so that a
// live picture is told apart from a still one at a glance.

#include <obs.h>

namespace standin::detail {

class SoftwareRenderer;

bool sceneArtEnabled();
// Draws the art of `source` over its canvas (0, 0, width, height) in the
// renderer's current projection.
void drawSceneArt(SoftwareRenderer &renderer, obs_source_t *source, float width, float height);

} // namespace standin::detail
