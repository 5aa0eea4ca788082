/*
 * Decides, before any open on Linux, whether a path can be the device. The path must exist, be a
 * character device, belong to the hidraw class as sysfs reports it, and allow reading and writing;
 * the first check that fails supplies the text.
 */
#include "device_node_check.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "usb/linux/hidraw_open.h"

namespace tarvik::cli {

std::string DeviceNodeProblem(const std::string& path) {
    struct stat node {};
    if (::stat(path.c_str(), &node) != 0) {
        return "Cannot use " + path + ": " + std::generic_category().message(errno);
    }
    if (!S_ISCHR(node.st_mode)) {
        return "Cannot use " + path + ": it is not a device node";
    }
    // The kernel names the class of every character device it made.
    const std::filesystem::path subsystem = "/sys/dev/char/" + std::to_string(major(node.st_rdev)) +
                                            ":" + std::to_string(minor(node.st_rdev)) +
                                            "/subsystem";
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(subsystem, error);
    // A link that cannot be resolved also counts as not hidraw.
    if (error || target.filename() != "hidraw") {
        return "Cannot use " + path + ": it is not a hidraw device node";
    }
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        // errno from access is passed on, so the text matches what a failed open would say.
        return OpenFailureText(path, errno);
    }
    return {};
}

}  // namespace tarvik::cli
