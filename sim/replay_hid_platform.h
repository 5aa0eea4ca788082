#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/usb_capture.h"
#include "usb/hid_platform.h"

namespace tarvik::sim {

class CReplayBus;

// The HID services of a system with the device of a capture plugged in: a
// strict fake that answers each request with what the recorded device
// answered to it, in the recorded order, at once.
//
// Each Attach of the capture is one stay of the device on the bus, under a
// path of its own and with the vendor and product IDs recorded for it. The
// input reports recorded before the stay's first request are read first;
// each request written must be the next one recorded, byte for byte, and
// the input reports recorded after it (until the next request) are then
// read, one whole report of 65 bytes (report ID 0 first) per read. After the
// input reports that come before a later Attach, the device leaves the bus
// and comes back as that stay (removal, then arrival notices), as a device
// that restarts into its boot loader does.
//
// A request that is not the one recorded next, or one beyond the end of the
// recording, ends the replay: the write fails, the device leaves for good,
// and `ended` is told why, on the thread that wrote.
class CReplayHidPlatform : public CHidPlatform {
public:
    static constexpr std::size_t kReportLength = 65;
    using EndListener = std::function<void(const std::string& why)>;

    // Null with a text for the user when the events are not a device's
    // traffic that can be replayed (nothing recorded, or reports before the
    // first Attach).
    static std::unique_ptr<CReplayHidPlatform> Create(std::vector<capture::CCaptureEvent> events,
                                                      EndListener ended, std::string& error);
    ~CReplayHidPlatform() override;

    std::vector<HidDeviceInfo> EnumerateDevices() override;
    std::unique_ptr<CHidDevice> OpenDevice(const std::string& path, std::string& error) override;
    // Notices are only looked for when asked.
    int NoticeDescriptor() const override { return -1; }
    std::vector<DeviceNotice> TakeNotices() override;

private:
    explicit CReplayHidPlatform(std::shared_ptr<CReplayBus> bus);

    std::shared_ptr<CReplayBus> m_bus;
};

}  // namespace tarvik::sim
