#pragma once

#include <string>

namespace tarvik::cli {

// Why the node named by --device cannot be the Wardpost's hidraw node, or
// empty when it may be: missing, no device node, a device of another kind, or
// no access (with the hint that gives access).
std::string DeviceNodeProblem(const std::string& path);

}  // namespace tarvik::cli
