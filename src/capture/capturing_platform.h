#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/usb_capture.h"
#include "usb/hid_platform.h"

namespace tarvik::capture {

class CCaptureTap;

// Microseconds since 1970 on the system clock: when a report was written or
// read, as a capture shows it.
CaptureTime CaptureTimeNow();

// The HID services of another platform, unchanged, that put every report
// written to and read from its devices into a capture while one is written:
// an output report once the device took it, an input report as it is read,
// and each device's descriptor pairs first when it is opened (or when a
// capture starts while it is open). Costs a lock per report while no capture
// is written. A capture stops by itself when its file cannot be written; the
// session goes on.
class CCapturingPlatform : public CHidPlatform {
public:
    explicit CCapturingPlatform(std::unique_ptr<CHidPlatform> platform);
    ~CCapturingPlatform() override;

    // Writes into `writer` from now on, in place of any capture before; a
    // device open now gets its descriptor pairs at once.
    void StartCapture(std::unique_ptr<CCaptureWriter> writer);
    // Writes no more; the file is whole.
    void StopCapture();
    bool Capturing() const;
    // Why the last capture stopped by itself (its file could not be
    // written): the text for the user, once; empty when it did not.
    std::string TakeFailure();
    // Called when a capture stops by itself, on the thread whose report
    // could not be written; TakeFailure then says why.
    void OnFailure(std::function<void()> notice);

    std::vector<HidDeviceInfo> EnumerateDevices() override;
    std::unique_ptr<CHidDevice> OpenDevice(const std::string& path, std::string& error) override;
    int NoticeDescriptor() const override { return m_platform->NoticeDescriptor(); }
    void* NoticeEvent() const override { return m_platform->NoticeEvent(); }
    std::vector<DeviceNotice> TakeNotices() override { return m_platform->TakeNotices(); }
    void PrepareReceiveThread() override { m_platform->PrepareReceiveThread(); }

private:
    std::unique_ptr<CHidPlatform> m_platform;
    // Shared with the devices, which may outlive the platform.
    std::shared_ptr<CCaptureTap> m_tap;
    // Vendor and product of each interface as the last enumeration gave them
    // (enumerating and opening happen on the window thread only).
    std::map<std::string, HidDeviceInfo> m_enumerated;
};

// The platform itself when it is a capturing one already, else the platform
// wrapped in one.
std::unique_ptr<CCapturingPlatform> CapturingPlatformOf(std::unique_ptr<CHidPlatform> platform);

}  // namespace tarvik::capture
