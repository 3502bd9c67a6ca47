#pragma once

// The geometry of a tile in the panel's grid, which probes and tests find the
// parts of a tile by. The grid is a table of equal cells; a tile fills its
// cell but for the gap around it, and shows, inside its state's frame, the
// picture (16:9 of its width), the state line and the name, one under another.
namespace TileGeometry {

inline constexpr int gap = 2;    // around each tile: 4 between two tiles, 2 at the grid's edge
inline constexpr int border = 2; // the frame in the state's colour
inline constexpr int margin = 5; // between the frame and the rows
inline constexpr int rowGap = 3; // between the picture, the state line and the name
inline constexpr int minWidth = 76;
inline constexpr int minPictureHeight = 36;
// From the cell's edge to the picture's, on the left, top and right.
inline constexpr int pictureInset = gap + border + margin;

} // namespace TileGeometry
