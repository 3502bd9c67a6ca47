#pragma once

// The program output's render in each frame, once for each video mix: the main
// rendered callbacks run after each, on the graphics thread, before the
// displays are drawn; every mix of a frame has the frame's one frame time.
// Each frame begins with its tick: the frame time moves on and the tick
// callbacks run, outside the graphics context, as the host runs them before
// ticking sources.

namespace standin::detail {

// Starts a frame: a new frame time, then every tick callback once.
void tickFrame();
long liveTickCallbacks();

// For each video mix, runs every registered main rendered callback once; inside the graphics context.
void renderMainTexture();
long liveRenderedCallbacks();

} // namespace standin::detail
