#pragma once

// The program output's render in each frame: the main rendered callbacks run
// after it, on the graphics thread, before the displays are drawn. Each frame
// begins with its tick: the frame time moves on and the tick callbacks run,
// outside the graphics context, as the host runs them before ticking sources.

namespace standin::detail {

// Starts a frame: a new frame time, then every tick callback once.
void tickFrame();
long liveTickCallbacks();

// Runs every registered main rendered callback once; inside the graphics context.
void renderMainTexture();
long liveRenderedCallbacks();

} // namespace standin::detail
