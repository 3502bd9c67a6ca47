#pragma once

#include <obs.h>

#include <cstdint>

// Dark grey, behind a preview's picture and in its bars.
inline constexpr uint32_t previewBackground = 0xff181818;

// Graphics thread: draws `source`, or the program output, fitted into cx x cy
// at (left, top) of the render target, centred, with bars of the background
// colour on two sides. Nothing when the source or the output has no size.
void drawFitted(obs_source_t *source, bool program, uint32_t cx, uint32_t cy, int left = 0, int top = 0);
