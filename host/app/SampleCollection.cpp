/*
 * Supplies names and colours for any number of sample scenes. Both functions take the first 12
 * entries from fixed tables and compute the rest from the index, so equal indexes belong together
 * and results repeat from run to run. A count of zero or less gives an empty list.
 */
#include "SampleCollection.hpp"

#include <array>
#include <cmath>

namespace SampleCollection {

namespace {

const std::array<const char *, 12> sceneNames{"Starting Soon", "Intro",        "Camera",  "Interview",
					      "Gameplay",      "Screen Share", "Guest",   "Q&A",
					      "Be Right Back", "Break",        "Credits", "Ending"};

const std::array<uint32_t, 12> sceneColors{0xff2e86de, 0xffe67e22, 0xff27ae60, 0xff8e44ad, 0xffc0392b, 0xff16a085,
					   0xffd4ac0d, 0xff7f8c8d, 0xffd35400, 0xff2c3e50, 0xff1abc9c, 0xff6c3483};

} // namespace

std::vector<std::string> names(int count)
{
	std::vector<std::string> result;
	// Index 12, the first past the table, becomes "Scene 13".
	for (int i = 0; i < count; ++i)
		result.push_back(i < int(sceneNames.size()) ? sceneNames[size_t(i)] : "Scene " + std::to_string(i + 1));
	return result;
}

// The palette first; after it, hues spread around the colour wheel.
std::vector<uint32_t> colors(int count)
{
	std::vector<uint32_t> result;
	for (int i = 0; i < count; ++i) {
		if (i < int(sceneColors.size())) {
			result.push_back(sceneColors[size_t(i)]);
			continue;
		}
		// Steps of the golden ratio keep neighbouring hues apart. For i = 12: the fraction 0.416
		// times 6 gives hue 2.498, x is 0.498, row 2 is {0, 1, x}, and the colour is 0xff28c877.
		const double hue = std::fmod(i * 0.618033988749895, 1.0) * 6.0;
		const double x = 1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0);
		const double rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
		const double *c = rgb[int(hue) % 6];
		// Maps 0..1 to 40..200, so no channel is fully dark or fully bright.
		auto channel = [](double v) { return uint32_t(40 + v * 160); };
		result.push_back(0xff000000 | channel(c[0]) << 16 | channel(c[1]) << 8 | channel(c[2]));
	}
	return result;
}

} // namespace SampleCollection
