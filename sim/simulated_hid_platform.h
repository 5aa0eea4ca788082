#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/virtual_wardpost.h"
#include "sim/wardpost_profile.h"
#include "usb/hid_platform.h"

namespace tarvik::sim {

// How the simulated link paces the device's answers.
struct CUsbTiming {
    // Least time between two input reports, as the host polls the device's
    // interrupt endpoint once per frame; zero sends them back to back.
    std::chrono::microseconds frameInterval{1000};
};

class CSimulatedUsbBus;

// The HID services of a system with one Wardpost plugged in: the virtual
// device, on the real clock, behind the platform interface, so the whole
// program runs without hardware. Input and output reports are 65 bytes
// (report ID 0 and 64 data bytes). When the device leaves the bus (a
// Disconnect fault, a restart into the boot loader) or comes back, removal
// and arrival notices say so. What the device sent before it left is still
// read through the handles opened before, as the host keeps it for them;
// what it had not sent yet is lost.
class CSimulatedHidPlatform : public CHidPlatform {
public:
    static constexpr char kDevicePath[] = "sim://wardpost";
    static constexpr int kProductId = 2;
    static constexpr std::size_t kReportLength = 65;

    CSimulatedHidPlatform(CWardpostProfile profile, int vendorId, CUsbTiming timing = {});
    ~CSimulatedHidPlatform() override;

    std::vector<HidDeviceInfo> EnumerateDevices() override;
    std::unique_ptr<CHidDevice> OpenDevice(const std::string& path, std::string& error) override;
    // Notices are only looked for when asked.
    int NoticeDescriptor() const override { return -1; }
    std::vector<DeviceNotice> TakeNotices() override;

    // Runs `action` on the device model while nothing else touches it: to
    // inject faults, re-attach the device, send a spontaneous frame, or look
    // at its state. Arrivals, removals and answers it causes follow at once.
    void WithDevice(const std::function<void(CVirtualWardpost&)>& action);

private:
    std::shared_ptr<CSimulatedUsbBus> m_bus;
    int m_vendorId;
};

}  // namespace tarvik::sim
