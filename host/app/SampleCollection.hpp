#pragma once

// The scenes of the demo host's sample collection: names a streamer might use,
// each with its own colour; beyond the named ones, "Scene N".

#include <cstdint>
#include <string>
#include <vector>

namespace SampleCollection {

std::vector<std::string> names(int count);
std::vector<uint32_t> colors(int count); // 0xAARRGGBB

} // namespace SampleCollection
