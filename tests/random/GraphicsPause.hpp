#pragma once

// While it lives, the host's graphics thread is stopped, so that frames are
// drawn one at a time on the calling thread (standin::renderFrame) and what
// each draws can be read before the next; the thread runs again afterwards if
// it ran before.
class GraphicsPause {
public:
	GraphicsPause();
	~GraphicsPause();
	GraphicsPause(const GraphicsPause &) = delete;
	GraphicsPause &operator=(const GraphicsPause &) = delete;

private:
	bool wasRunning = false;
};
