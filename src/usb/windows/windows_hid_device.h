#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "usb/hid_platform.h"
#include "usb/windows/owned_handle.h"
#include "usb/windows/win32_calls.h"

namespace tarvik {

// An open HID interface. Reads are overlapped and wait together with a wake
// event, so a wake given before the reader waits is kept by the event. A read
// the wake interrupted stays pending for the next ReadReport, so no report is
// lost to a wake; it is cancelled only when the device is let go of.
class CWindowsHidDevice : public CHidDevice {
public:
    // A device that does not take an output report within this time fails
    // the write instead of holding the window thread.
    static constexpr std::uint32_t kWriteTimeoutMs = 1000;

    // `device` is open for overlapped reading and writing; `wake` is an
    // auto-reset event and `readDone` a manual-reset one.
    CWindowsHidDevice(CWin32Calls& calls, COwnedHandle device, COwnedHandle wake,
                      COwnedHandle readDone, const HidCapabilities& caps);
    ~CWindowsHidDevice() override;
    CWindowsHidDevice(const CWindowsHidDevice&) = delete;
    CWindowsHidDevice& operator=(const CWindowsHidDevice&) = delete;

    HidCapabilities Capabilities() const override { return m_caps; }
    std::size_t WriteReport(const std::uint8_t* report, std::size_t length) override;
    EReadResult ReadReport(std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& length) override;
    void WakeRead() override;
    std::string LastReadError() const override;

private:
    EReadResult Gone(std::uint32_t error);

    CWin32Calls& m_calls;
    COwnedHandle m_device;
    COwnedHandle m_wake;
    COwnedHandle m_readDone;
    HidCapabilities m_caps;
    // Receive thread only: the read in flight and the report it fills.
    OverlappedRead m_read;
    std::vector<std::uint8_t> m_report;
    bool m_readPending = false;
    bool m_gone = false;
    std::uint32_t m_readError = win32_error::kSuccess;
};

}  // namespace tarvik
