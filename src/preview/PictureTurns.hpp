#pragma once

#include <QSize>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Which pictures one frame of the offscreen renderer draws, and in what order:
// the order is the sheet's, where the first are placed first, so a picture
// that had no place, or no room in the budget, goes before the others in the
// next frame. Every picture waits a bounded number of frames.
struct PictureTurns {
	struct Candidate {
		QSize pixels;
		bool fresh = false;  // new, or of a new size: drawn now, whatever the rate or the budget
		uint64_t waited = 0; // frames since it was last drawn
		bool onTurn = false; // its turn at a lower rate
	};

	static constexpr uint64_t unlimited = std::numeric_limits<uint64_t>::max();

	static uint64_t pixelsOf(QSize size)
	{
		return static_cast<uint64_t>(size.width()) * static_cast<uint64_t>(size.height());
	}

	// Indices into `candidates`, first to draw first. At a `period` above one a
	// picture is due on its turn, or once it has waited longer than a period;
	// at one, every frame. Fresh pictures come first, then those that waited
	// longest, the earlier candidate first among equals. Past the fresh ones,
	// pictures are taken while their pixels stay within `budgetPixels`, and at
	// least one is.
	static std::vector<size_t> choose(const std::vector<Candidate> &candidates, int period,
					  uint64_t budgetPixels = unlimited);
};
