#include "preview/DrawCost.hpp"

#include "preview/PictureTurns.hpp"

#include <cmath>

namespace {

// Each pass counts for an eighth: a passing stall moves the estimate a little,
// a lasting change within a few frames.
constexpr double weight = 1.0 / 8;

void learn(double &estimate, bool first, uint64_t ns, uint64_t pixels)
{
	const double sample = double(ns) / double(pixels);
	estimate = first ? sample : estimate + weight * (sample - estimate);
}

} // namespace

void DrawCost::drawn(uint64_t ns, uint64_t pixels)
{
	if (pixels == 0)
		return;
	learn(drawNsPerPixel, !drawMeasured, ns, pixels);
	drawMeasured = true;
}

void DrawCost::readBack(uint64_t ns, uint64_t pixels)
{
	if (pixels == 0)
		return;
	learn(readNsPerPixel, !readMeasured, ns, pixels);
	readMeasured = true;
}

uint64_t DrawCost::pixelsWithin(uint64_t budgetNs) const
{
	// Each drawn pixel is staged once and read back once.
	const double perPixel = drawNsPerPixel + 2 * readNsPerPixel;
	if (!drawMeasured || perPixel <= 0)
		return PictureTurns::unlimited;
	return static_cast<uint64_t>(std::floor(double(budgetNs) / perPixel));
}
