#pragma once

#include "HostPieces.hpp"

#include <functional>
#include <string>
#include <vector>

// A host whose Scenes panel lacks a piece the plug-in needs or has it in
// another shape. The pieces are renamed or moved rather than deleted, so that
// the host keeps working and tests can check that nothing was touched.
struct HostShape {
	std::string name;
	std::function<void(const HostPieces &)> apply;
};

const std::vector<HostShape> &misshapenHosts();
