#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "usb/hid_platform.h"

namespace tarvik::test {

using Bytes = std::vector<std::uint8_t>;

// The HID services of a system as a test scripts them: interfaces are plugged
// in and out, opens and writes fail on request, input reports come when the
// test queues them, and every write is kept. Devices that the platform opened
// may outlive it.
class CFakeHidPlatform : public CHidPlatform {
public:
    static constexpr HidCapabilities kFullSpeedReports{65, 65};
    // How the fake words a read that was woken and one from a device gone.
    static constexpr char kReadWoken[] = "fake: read woken";
    static constexpr char kDeviceGone[] = "fake: device gone";

    CFakeHidPlatform();
    ~CFakeHidPlatform() override;

    // --- the test's side ---
    // Plugs the interface in (a new one goes last in enumeration order) and
    // queues its arrival notice. Plugging a known path in again makes it new:
    // handles opened before read Gone.
    void Plug(const HidDeviceInfo& info, HidCapabilities caps = kFullSpeedReports);
    // Takes the interface out: enumeration leaves it out and its open handles
    // read Gone. Queues its removal notice.
    void Unplug(const std::string& path);
    void RefuseOpening(const std::string& path, const std::string& error);
    // Lets a refused interface be opened and queues a change notice for it,
    // as the system does when it grants access.
    void GrantAccess(const std::string& path);
    void FailWrites(const std::string& path);
    void QueueInputReport(const std::string& path, Bytes report);
    std::vector<Bytes> Writes(const std::string& path) const;
    // Paths opened successfully, in order.
    std::vector<std::string> OpenedPaths() const;
    int Enumerations() const;

    // Waits, within a generous bound, until a read waits on the interface with
    // no report queued for it, so every report queued before has been taken
    // and handed on. False when that does not happen.
    bool WaitUntilReading(const std::string& path);
    // Waits, within the same bound, until no handle of the interface is open.
    bool WaitUntilClosed(const std::string& path);

    // --- the platform's side ---
    std::vector<HidDeviceInfo> EnumerateDevices() override;
    std::unique_ptr<CHidDevice> OpenDevice(const std::string& path, std::string& error) override;
    int NoticeDescriptor() const override { return -1; }
    std::vector<DeviceNotice> TakeNotices() override;

    struct CShared;

private:
    std::shared_ptr<CShared> m_shared;
};

}  // namespace tarvik::test
