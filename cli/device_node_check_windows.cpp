#include "device_node_check.h"

namespace tarvik::cli {

// A HID interface's path on Windows can only be judged by opening it, which
// says what is wrong when it fails.
std::string DeviceNodeProblem(const std::string&) {
    return {};
}

}  // namespace tarvik::cli
