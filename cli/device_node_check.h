#pragma once

#include <string>

namespace tarvik::cli {

// Why the device named by --device cannot be the Wardpost, or empty when it
// may be. On Linux: missing, no device node, a device node of another kind
// than hidraw, or no access (with the hint that gives access). On Windows the
// open itself says what is wrong.
std::string DeviceNodeProblem(const std::string& path);

}  // namespace tarvik::cli
