#pragma once

#include <memory>
#include <string>
#include <vector>

#include "usb/hid_platform.h"
#include "usb/linux/hidraw_notices.h"
#include "usb/linux/udev_handles.h"

namespace tarvik {

// Linux's HID services: hidraw nodes found through libudev, opened directly,
// and followed through a udev monitor whose descriptor the front end watches.
class CLinuxHidPlatform : public CHidPlatform {
public:
    // Starts watching for arrivals and removals at once.
    CLinuxHidPlatform();

    std::vector<HidDeviceInfo> EnumerateDevices() override;
    std::unique_ptr<CHidDevice> OpenDevice(const std::string& path, std::string& error) override;
    int NoticeDescriptor() const override;
    std::vector<DeviceNotice> TakeNotices() override;

private:
    UdevPtr m_udev;
    std::unique_ptr<CHidrawNotices> m_notices;
};

}  // namespace tarvik
