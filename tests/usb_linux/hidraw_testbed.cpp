/*
 * Builds fake HID devices in a umockdev testbed so the Linux backend sees them under /sys and
 * /dev. Plug writes a hid parent and a hidraw child as umockdev records, maps the /dev node path
 * to the child's /sys path in m_sysPaths, and attaches an ioctl handler that answers the node's
 * descriptor requests from a CIoctlAnswers. Announce, Unplug and GrantAccess look a node up in
 * that map, so they need Plug on the same path first; otherwise at() throws std::out_of_range.
 * DeviceSide gives the testbed's end of a node, and SendReport and ReceiveBytes use it to play the
 * device.
 */
#include "hidraw_testbed.h"

#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace tarvik::test {

namespace {

// Upper limit on how long ReceiveBytes keeps waiting for bytes written to a node.
constexpr auto kGenerousBound = std::chrono::seconds(10);

// Turns each byte into two uppercase hex digits, so {0x06, 0xFF} becomes "06FF", which is the form
// the H: attribute records use.
std::string HexBytes(const Bytes& bytes) {
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
}

// Bus 0003, then vendor and product as eight hex digits each; the default device, vendor 0x1209
// and product 2, gives "0003:00001209:00000002".
std::string HidId(const FakeHidraw& device) {
    char id[32];
    std::snprintf(id, sizeof id, "0003:%08X:%08X", static_cast<unsigned>(device.vendorId),
                  static_cast<unsigned>(device.productId));
    return id;
}

// The name the kernel gives a HID device: bus, vendor, product, number.
std::string HidDeviceName(const FakeHidraw& device, std::size_t number) {
    // Four-digit vendor and product, then the sequence number; the first device plugged gets
    // "0003:1209:0002.0001".
    char name[32];
    std::snprintf(name, sizeof name, "0003:%04X:%04X.%04zX", static_cast<unsigned>(device.vendorId),
                  static_cast<unsigned>(device.productId), number);
    return name;
}

// Turns a failed GLib call into an exception that carries the GError message, or an empty reason
// when there is none, and frees the error first.
void Require(bool done, const std::string& what, GError* error) {
    if (!done) {
        const std::string reason = error != nullptr ? error->message : "";
        g_clear_error(&error);
        throw std::runtime_error(what + ": " + reason);
    }
}

}  // namespace

// What the node answers to descriptor requests, the way the kernel does.
// umockdev asks from a thread of its own.
struct CHidrawTestbed::CIoctlAnswers {
    // The bytes that HIDIOCGRDESC hands out.
    Bytes descriptor;
    // The value that HIDIOCGRDESCSIZE reports. It can differ from descriptor.size(), so tests can
    // make a node lie about its size.
    std::uint32_t claimedSize;

    // Returns FALSE for any request other than the two descriptor requests, so this handler does
    // not answer them.
    static gboolean Answer(UMockdevIoctlBase* /*handler*/, UMockdevIoctlClient* client,
                           gpointer self) {
        const auto& answers = *static_cast<const CIoctlAnswers*>(self);
        const gulong request = umockdev_ioctl_client_get_request(client);
        if (request != HIDIOCGRDESCSIZE && request != HIDIOCGRDESC) {
            return FALSE;
        }
        // The request's argument points to the caller's int or descriptor.
        GError* error = nullptr;
        // Maps the caller's argument into the testbed as _IOC_SIZE(request) bytes, the size
        // encoded in the request number. A failure throws through Require.
        UMockdevIoctlData* target = umockdev_ioctl_data_resolve(
            umockdev_ioctl_client_get_arg(client), 0, _IOC_SIZE(request), &error);
        Require(target != nullptr, "reading an ioctl argument", error);
        if (request == HIDIOCGRDESCSIZE) {
            std::uint32_t size = answers.claimedSize;
            // Writes the claimed size, not the real one, into the caller's integer.
            umockdev_ioctl_data_update(target, 0, reinterpret_cast<guint8*>(&size), sizeof size);
        } else {
            // As many bytes as asked for, at most the whole descriptor.
            std::uint32_t asked = 0;
            // The size field comes first in hidraw_report_descriptor and holds how many bytes the
            // caller wants.
            std::memcpy(&asked, target->data, sizeof asked);
            Bytes value = answers.descriptor;
            // Clamps the answer to the request, so a 27-byte descriptor asked for 10 bytes yields
            // 10, and asked for 100 yields all 27.
            value.resize(std::min<std::size_t>(asked, value.size()));
            // Writes only the value array and leaves the caller's size field as it was.
            umockdev_ioctl_data_update(target, offsetof(hidraw_report_descriptor, value),
                                       value.data(), static_cast<gint>(value.size()));
        }
        umockdev_ioctl_data_unref(target);
        // Finishes the ioctl with return value 0 and errno 0.
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
};

// The testbed exists from construction on, which is why the fixture declares it before the
// platform.
CHidrawTestbed::CHidrawTestbed() : m_testbed(umockdev_testbed_new()) {}

CHidrawTestbed::~CHidrawTestbed() {
    g_object_unref(m_testbed);
}

bool CHidrawTestbed::IsActive() {
    return umockdev_in_mock_environment();
}

std::string CHidrawTestbed::Plug(const FakeHidraw& device) {
    const std::string usbInterface = "/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0";
    // Numbers HID devices from one, after the nodes already in m_sysPaths.
    const std::string hidName = HidDeviceName(device, m_sysPaths.size() + 1);
    const std::string hidrawPath = usbInterface + "/" + hidName + "/hidraw/" + device.node;
    std::ostringstream records;
    // Two records: the hid parent with its HID_ID and report_descriptor attribute, then its hidraw
    // child with the node name, DEVNAME and a device link back to the parent.
    records << "P: " << usbInterface << "/" << hidName << "\n"
            << "E: SUBSYSTEM=hid\n"
            << "E: HID_ID=" << HidId(device) << "\n"
            << "H: report_descriptor=" << HexBytes(device.reportDescriptor) << "\n\n"
            << "P: " << hidrawPath << "\n"
            << "N: " << device.node << "\n"
            << "E: SUBSYSTEM=hidraw\n"
            << "E: DEVNAME=/dev/" << device.node << "\n"
            << "L: device=../../../" << hidName << "\n";
    AddRecords(records.str());

    const std::string path = "/dev/" + device.node;
    // Announce and Unplug need this /sys path, and they get it from the node path returned here.
    m_sysPaths[path] = "/sys" + hidrawPath;
    // With no claimed size given, the node reports the true descriptor length.
    auto answers = std::make_unique<CIoctlAnswers>(CIoctlAnswers{
        device.reportDescriptor, device.claimedDescriptorSize.value_or(
                                     static_cast<std::uint32_t>(device.reportDescriptor.size()))});
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    // The handler receives a raw pointer. The object stays alive because m_answers owns it for as
    // long as the testbed lives.
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(&CIoctlAnswers::Answer), answers.get());
    GError* error = nullptr;
    const bool attached = umockdev_testbed_attach_ioctl(m_testbed, path.c_str(), handler, &error);
    // Releases this function's reference to the handler once it has been attached.
    g_object_unref(handler);
    Require(attached, "attaching the ioctl handler of " + path, error);
    m_answers.push_back(std::move(answers));
    return path;
}

void CHidrawTestbed::AddRecords(const std::string& records) {
    GError* error = nullptr;
    Require(umockdev_testbed_add_from_string(m_testbed, records.c_str(), &error), "adding devices",
            error);
}

void CHidrawTestbed::Announce(const std::string& path, const char* action) {
    // Goes through at(), so a path that Plug never returned throws instead of sending an event for
    // an empty path.
    umockdev_testbed_uevent(m_testbed, m_sysPaths.at(path).c_str(), action);
}

void CHidrawTestbed::Unplug(const std::string& path) {
    // Sends the remove event first, while the device is still in the testbed.
    Announce(path, "remove");
    // The kernel hangs up the nodes of a device that leaves. Closing the
    // device side does that here; the testbed closes that descriptor number
    // itself later, so something harmless takes its place.
    const int standIn = ::eventfd(0, EFD_CLOEXEC);
    ::dup2(standIn, DeviceSide(path));
    ::close(standIn);
    // The sys path is looked up again here; the map entry stays, so a later Announce on this path
    // still finds it.
    umockdev_testbed_remove_device(m_testbed, m_sysPaths.at(path).c_str());
}

// The node umockdev makes is a link to the terminal that stands in for it.
std::string CHidrawTestbed::NodeFile(const std::string& path) const {
    // Joins the testbed's root directory with the /dev path, and realpath follows the link to the
    // file that really stands for the node.
    gchar* root = umockdev_testbed_get_root_dir(m_testbed);
    const std::string link = root + path;
    g_free(root);
    char target[PATH_MAX];
    if (::realpath(link.c_str(), target) == nullptr) {
        throw std::runtime_error("no node file for " + path);
    }
    return target;
}

void CHidrawTestbed::DenyAccess(const std::string& path) {
    const std::string file = NodeFile(path);
    struct stat status {};
    // Reads the mode before clearing it, so that GrantAccess can put it back.
    if (::stat(file.c_str(), &status) != 0 || ::chmod(file.c_str(), 0) != 0) {
        throw std::runtime_error("cannot deny access to " + path);
    }
    // Stores the permission bits together with setuid, setgid and sticky, and drops the file type.
    m_deniedModes[path] = status.st_mode & 07777;
}

void CHidrawTestbed::GrantAccess(const std::string& path) {
    // at() throws when DenyAccess was never called for this path.
    if (::chmod(NodeFile(path).c_str(), m_deniedModes.at(path)) != 0) {
        throw std::runtime_error("cannot grant access to " + path);
    }
    // Sends a change event so that code waiting for udev picks up the new rights.
    Announce(path, "change");
}

int CHidrawTestbed::DeviceSide(const std::string& path) {
    return umockdev_testbed_get_dev_fd(m_testbed, path.c_str());
}

void CHidrawTestbed::SendReport(const std::string& path, const Bytes& report) {
    const int fd = DeviceSide(path);
    std::size_t sent = 0;
    // Keeps writing until the whole report is out, because write() may take only part of it.
    while (sent < report.size()) {
        const ssize_t count = ::write(fd, report.data() + sent, report.size() - sent);
        if (count <= 0) {
            throw std::runtime_error("the device cannot send on " + path);
        }
        sent += static_cast<std::size_t>(count);
    }
}

Bytes CHidrawTestbed::ReceiveBytes(const std::string& path, std::size_t length) {
    const auto deadline = std::chrono::steady_clock::now() + kGenerousBound;
    pollfd readable{DeviceSide(path), POLLIN, 0};
    Bytes received(length);
    std::size_t have = 0;
    while (have < length && std::chrono::steady_clock::now() < deadline) {
        // Polls in 100 ms steps so the deadline is checked even while no data comes.
        const int ready = ::poll(&readable, 1, 100);
        if (ready == 0) {
            continue;
        }
        // A poll error, or a wakeup with no data such as a hangup, ends the wait early.
        if (ready < 0 || (readable.revents & POLLIN) == 0) {
            break;
        }
        const ssize_t count = ::read(readable.fd, received.data() + have, length - have);
        if (count <= 0) {
            break;
        }
        have += static_cast<std::size_t>(count);
    }
    // Shrinks the buffer to the bytes that actually arrived, possibly none.
    received.resize(have);
    return received;
}

}  // namespace tarvik::test
