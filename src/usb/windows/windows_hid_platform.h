#pragma once

#include <memory>
#include <string>
#include <vector>

#include "usb/hid_platform.h"
#include "usb/windows/notice_queue.h"
#include "usb/windows/win32_calls.h"

namespace tarvik {

// Windows' HID services: interfaces of the HID class found through SetupDi,
// opened for overlapped reading and writing, and followed through device
// notices whose event the front end waits on.
class CWindowsHidPlatform : public CHidPlatform {
public:
    // The system keeps this many input reports for an open device, so that
    // reports arriving while the receive thread is busy are not lost.
    static constexpr std::uint32_t kInputBuffers = 32;

    // Starts watching for arrivals and removals at once. `calls` must outlive
    // the platform.
    explicit CWindowsHidPlatform(CWin32Calls& calls);

    std::vector<HidDeviceInfo> EnumerateDevices() override;
    std::unique_ptr<CHidDevice> OpenDevice(const std::string& path, std::string& error) override;
    // Windows has no descriptor for notices: -1; NoticeEvent stands for it.
    int NoticeDescriptor() const override { return -1; }
    void* NoticeEvent() const override;
    std::vector<DeviceNotice> TakeNotices() override;
    // The receive thread runs at time-critical priority, so that the input
    // reports of a transfer are taken as they come.
    void PrepareReceiveThread() override;

private:
    CWin32Calls& m_calls;
    // Declared before the registration, which feeds it until it ends.
    std::unique_ptr<CNoticeQueue> m_notices;
    std::unique_ptr<CNoticeRegistration> m_registration;
};

}  // namespace tarvik
