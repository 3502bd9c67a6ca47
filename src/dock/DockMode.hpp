#pragma once

// Display mode of the live-preview panel: the item data of its mode selector and
// the "mode" value of the saved state.
enum DockMode : int {
	FollowProgram = 0,
	FollowPreview = 1,
	FixedScene = 2,
	AllScenes = 3,
};
