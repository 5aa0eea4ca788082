#pragma once

#include <libudev.h>

#include <vector>

#include "usb/hid_platform.h"
#include "usb/linux/udev_handles.h"

namespace tarvik {

// Arrivals and removals of hidraw nodes as udev announces them, that is once
// its rules (and with them the access rights) have been applied.
class CHidrawNotices {
public:
    // Without a monitor (udev refused one) there are never notices.
    explicit CHidrawNotices(udev& context);

    // Readable while notices wait; -1 without a monitor.
    int Descriptor() const;
    // Every notice waiting now, oldest first; does not wait for more.
    std::vector<DeviceNotice> Take();

private:
    UdevMonitorPtr m_monitor;
};

// The notice for a udev event with this action on this node (either may be
// null), with the kernel's number for the action. "add", "remove" and
// "change" become Arrival, Removal and Change, all other actions Other.
DeviceNotice NoticeForAction(const char* action, const char* node);

}  // namespace tarvik
