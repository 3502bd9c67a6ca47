#pragma once

// Where a key moves the keyboard's tile in a grid filled row by row: `index` of
// `count` tiles in `columns` columns, `pageRows` rows to a page. Returns the new
// index (the same one at an edge), or -1 for a key that does not move.
// Left and right are in grid order; a right-to-left caller swaps them.
int tileAfterKey(int key, int index, int count, int columns, int pageRows);
