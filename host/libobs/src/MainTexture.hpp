#pragma once

// The program output's render in each frame: the main rendered callbacks run
// after it, on the graphics thread, before the displays are drawn.

namespace standin::detail {

// Runs every registered main rendered callback once; inside the graphics context.
void renderMainTexture();
long liveRenderedCallbacks();

} // namespace standin::detail
