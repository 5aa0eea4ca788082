/*
 * Maps CHidPlatform onto Linux. A single udev context, created in the constructor, serves both
 * enumeration and the hidraw notice watcher, while opening goes straight to OpenHidrawDevice. When
 * udev_new fails, enumeration and notices come back empty and the notice descriptor is -1.
 */
#include "usb/linux/linux_hid_platform.h"

#include "usb/linux/hidraw_enumeration.h"
#include "usb/linux/hidraw_open.h"

namespace tarvik {

CLinuxHidPlatform::CLinuxHidPlatform() : m_udev(udev_new()) {
    if (m_udev) {
        m_notices = std::make_unique<CHidrawNotices>(*m_udev);
    }
}

std::vector<HidDeviceInfo> CLinuxHidPlatform::EnumerateDevices() {
    return m_udev ? EnumerateHidrawDevices(*m_udev) : std::vector<HidDeviceInfo>{};
}

std::unique_ptr<CHidDevice> CLinuxHidPlatform::OpenDevice(const std::string& path,
                                                          std::string& error) {
    return OpenHidrawDevice(path, error);
}

int CLinuxHidPlatform::NoticeDescriptor() const {
    return m_notices ? m_notices->Descriptor() : -1;
}

std::vector<DeviceNotice> CLinuxHidPlatform::TakeNotices() {
    return m_notices ? m_notices->Take() : std::vector<DeviceNotice>{};
}

}  // namespace tarvik
