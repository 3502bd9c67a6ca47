#pragma once

// Screen readers meet a scene tile as a button named by its scene and state
// ("Green, program"), which they can press like a click. Each holder keeps
// the interface's factory installed with Qt; the last one removes it, so no
// factory of the module outlives its unloading.
class TileAccessibility {
public:
	TileAccessibility();
	~TileAccessibility();
	TileAccessibility(const TileAccessibility &) = delete;
	TileAccessibility &operator=(const TileAccessibility &) = delete;
};
