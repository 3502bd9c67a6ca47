// This machine's libobs predates the main rendered callback that the offscreen
// renderer draws from, and these tests drive only surfaces on host displays:
// the surface's calls into the renderer link to nothing here. The offscreen
// path runs against the real host in the real-OBS tests.
#include "preview/OffscreenRenderer.hpp"

void OffscreenRenderer::attach(const void *, QSize, obs_source_t *, bool, std::function<void(QImage)>) {}
void OffscreenRenderer::detach(const void *) {}
void OffscreenRenderer::shutdown() {}
