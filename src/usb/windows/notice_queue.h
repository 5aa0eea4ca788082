#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "usb/hid_platform.h"
#include "usb/windows/owned_handle.h"
#include "usb/windows/win32_calls.h"

namespace tarvik {

// Device notices from the notice thread, kept until the window thread takes
// them. An auto-reset event is set with every notice put in, so the event
// loop can wait on it.
class CNoticeQueue {
public:
    CNoticeQueue(CWin32Calls& calls, COwnedHandle event);

    // Notice thread: one WM_DEVICECHANGE, as DeviceChangeCallback gets it.
    void Put(std::uint32_t code, const std::u16string* interfacePath);
    // Window thread: every notice waiting, oldest first.
    std::vector<DeviceNotice> Take();
    Win32Handle Event() const { return m_event.Get(); }

private:
    CWin32Calls& m_calls;
    COwnedHandle m_event;
    std::mutex m_mutex;
    std::vector<DeviceNotice> m_notices;
};

// The notice for one WM_DEVICECHANGE: arrival and complete removal of a HID
// interface are Arrival and Removal with its path; every other code, or a
// record that names no HID interface, is Other with the code.
DeviceNotice NoticeForDeviceChange(std::uint32_t code, const std::u16string* interfacePath);

}  // namespace tarvik
