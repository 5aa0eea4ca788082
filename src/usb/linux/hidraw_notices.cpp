/*
 * Turns udev's hidraw events into device notices. The constructor opens a netlink monitor filtered
 * to the hidraw subsystem. If any setup step fails it drops the monitor, and then Descriptor gives
 * -1 and Take returns nothing. Take drains only what is already queued: it polls the descriptor
 * before each receive and maps each event's action and node through NoticeForAction.
 */
#include "usb/linux/hidraw_notices.h"

#include <poll.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace tarvik {

namespace {

struct ActionNotice {
    const char* action;
    EDeviceNotice kind;
    // The kernel's number for the action (enum kobject_action).
    std::uint32_t code;
};

// Only add, remove and change get their own kinds. The other actions are told apart only by their
// code.
constexpr std::array<ActionNotice, 8> kActionNotices = {{
    {"add", EDeviceNotice::Arrival, 0},
    {"remove", EDeviceNotice::Removal, 1},
    {"change", EDeviceNotice::Change, 2},
    {"move", EDeviceNotice::Other, 3},
    {"online", EDeviceNotice::Other, 4},
    {"offline", EDeviceNotice::Other, 5},
    {"bind", EDeviceNotice::Other, 6},
    {"unbind", EDeviceNotice::Other, 7},
}};

// For an action the kernel did not have when this was written.
constexpr std::uint32_t kUnknownActionCode = 0xFFFFFFFF;

bool NoticeWaits(int descriptor) {
    pollfd waiting{descriptor, POLLIN, 0};
    // A zero timeout makes this a check, never a wait.
    return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
}

}  // namespace

DeviceNotice NoticeForAction(const char* action, const char* node) {
    // An unmatched or null action keeps Other with the unknown code, and a null node becomes an
    // empty path.
    DeviceNotice notice{EDeviceNotice::Other, node != nullptr ? node : "", kUnknownActionCode};
    for (const ActionNotice& known : kActionNotices) {
        if (action != nullptr && std::strcmp(action, known.action) == 0) {
            notice.kind = known.kind;
            notice.code = known.code;
        }
    }
    return notice;
}

CHidrawNotices::CHidrawNotices(udev& context)
    : m_monitor(udev_monitor_new_from_netlink(&context, "udev")) {
    if (m_monitor &&
        (udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "hidraw", nullptr) < 0 ||
         udev_monitor_enable_receiving(m_monitor.get()) < 0)) {
        m_monitor.reset();
    }
}

int CHidrawNotices::Descriptor() const {
    return m_monitor ? udev_monitor_get_fd(m_monitor.get()) : -1;
}

std::vector<DeviceNotice> CHidrawNotices::Take() {
    std::vector<DeviceNotice> notices;
    if (!m_monitor) {
        return notices;
    }
    while (NoticeWaits(Descriptor())) {
        const UdevDevicePtr device(udev_monitor_receive_device(m_monitor.get()));
        // A receive that yields no device is skipped, and the loop goes on while the descriptor
        // stays readable.
        if (device) {
            notices.push_back(NoticeForAction(udev_device_get_action(device.get()),
                                              udev_device_get_devnode(device.get())));
        }
    }
    return notices;
}

}  // namespace tarvik
