/*
 * Opens a hidraw node for reading and writing, then asks the kernel for its report descriptor in
 * two steps: first the size, then the bytes. It parses those bytes into report lengths and creates
 * a nonblocking eventfd. The node, the eventfd and the lengths are then moved into a
 * CHidrawDevice. On any failure a text for the user is left in `error` and null is returned.
 * Descriptors already opened are closed by their CUniqueFd on those early returns.
 */
#include "usb/linux/hidraw_open.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "usb/linux/hidraw_device.h"
#include "usb/linux/report_descriptor.h"
#include "usb/linux/unique_fd.h"

namespace tarvik {

namespace {

// Gives the standard library's generic text for an errno value, the same text strerror-style
// messages use.
std::string ErrorName(int errorNumber) {
    return std::generic_category().message(errorNumber);
}

// The size has to be read before the bytes, because HIDIOCGRDESC copies only as many bytes as
// `descriptor.size` asks for.
std::optional<ReportLengths> ReadReportLengths(int fd, const std::string& path,
                                               std::string& error) {
    std::uint32_t size = 0;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) {
        error = "Cannot read the report descriptor of " + path + ": " + ErrorName(errno);
        return std::nullopt;
    }
    // Checked before the second ioctl so that the requested size fits the fixed-size `value` array
    // of hidraw_report_descriptor.
    if (size > kMaxReportDescriptorBytes) {
        error = "The report descriptor of " + path + " is " + std::to_string(size) +
                " bytes long, more than the kernel's maximum of " +
                std::to_string(kMaxReportDescriptorBytes);
        return std::nullopt;
    }
    // Value-initialised, so the array is zero. Only the first `size` bytes are handed to the
    // parser.
    hidraw_report_descriptor descriptor{};
    descriptor.size = size;
    if (::ioctl(fd, HIDIOCGRDESC, &descriptor) < 0) {
        error = "Cannot read the report descriptor of " + path + ": " + ErrorName(errno);
        return std::nullopt;
    }
    std::string reason;
    // The parser writes into a local string so that its reason can be prefixed with the path. On
    // success `error` is left untouched.
    std::optional<ReportLengths> lengths = ParseReportDescriptor(descriptor.value, size, reason);
    if (!lengths) {
        error = "The report descriptor of " + path + " is malformed: " + reason;
    }
    return lengths;
}

}  // namespace

std::string OpenFailureText(const std::string& path, int errorNumber) {
    if (errorNumber == EACCES) {
        return "Permission denied opening " + path +
               ": install resources/udev/70-wardpost.rules (see README) and plug the device "
               "in again";
    }
    return "Cannot open " + path + ": " + ErrorName(errorNumber);
}

std::unique_ptr<CHidDevice> OpenHidrawDevice(const std::string& path, std::string& error) {
    // Refused access is not waited out here: this runs on the window thread.
    // udev announces the rights it gives with a change of the node, and the
    // driver tries again then.
    CUniqueFd node(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (!node.IsOpen()) {
        // errno is read straight after the failed open, before any other call can overwrite it.
        error = OpenFailureText(path, errno);
        return nullptr;
    }
    const std::optional<ReportLengths> lengths = ReadReportLengths(node.Get(), path, error);
    if (!lengths) {
        return nullptr;
    }
    // Created only after the descriptor parsed, so neither earlier failure creates one. If this
    // fails, `node` is still closed by its destructor.
    CUniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.IsOpen()) {
        error = OpenFailureText(path, errno);
        return nullptr;
    }
    // Both descriptors change owner here. The caller gets the device as a CHidDevice.
    return std::make_unique<CHidrawDevice>(std::move(node), std::move(wake), *lengths);
}

}  // namespace tarvik
