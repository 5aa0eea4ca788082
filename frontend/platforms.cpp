/*
 * Picks the HID services that the options ask for and wraps them in a CCapturingPlatform. A replay
 * is chosen first, then the system's services (narrowed to one node when --device names it), and
 * otherwise the simulated Wardpost. The vendor ID reaches only the simulated device. Every failure
 * returns null with the reason in error. The capture file is created only after a platform was
 * chosen successfully.
 */
#include "frontend/platforms.h"

#include <algorithm>

#include "capture/usb_capture.h"
#include "files/named_file.h"
#include "frontend/local_time.h"
#include "interfaces/settings.h"
#include "sim/replay_hid_platform.h"
#include "sim/simulated_hid_platform.h"
#ifdef _WIN32
#include "usb/windows/win32_system.h"
#include "usb/windows/windows_hid_platform.h"
#else
#include "usb/linux/linux_hid_platform.h"
#endif

namespace tarvik::frontend {
namespace {

// The system's HID services narrowed to one device node (--device).
class CSingleNodePlatform : public CHidPlatform {
public:
    CSingleNodePlatform(std::unique_ptr<CHidPlatform> system, std::string path)
        : m_system(std::move(system)), m_path(std::move(path)) {}

    // Every device whose path differs from the given one, compared exactly, is dropped. An unknown
    // path gives an empty list rather than an error.
    std::vector<HidDeviceInfo> EnumerateDevices() override {
        std::vector<HidDeviceInfo> devices = m_system->EnumerateDevices();
        devices.erase(std::remove_if(devices.begin(), devices.end(),
                                     [&](const HidDeviceInfo& d) { return d.path != m_path; }),
                      devices.end());
        return devices;
    }
    // Opening is passed straight to the system, so any path can still be opened here, not only the
    // chosen node.
    std::unique_ptr<CHidDevice> OpenDevice(const std::string& path, std::string& error) override {
        return m_system->OpenDevice(path, error);
    }
    // Device notices are the whole system's and are not filtered to the chosen node.
    int NoticeDescriptor() const override { return m_system->NoticeDescriptor(); }
    void* NoticeEvent() const override { return m_system->NoticeEvent(); }
    std::vector<DeviceNotice> TakeNotices() override { return m_system->TakeNotices(); }

private:
    std::unique_ptr<CHidPlatform> m_system;
    std::string m_path;
};

// The operating system's own HID services.
std::unique_ptr<CHidPlatform> SystemPlatform() {
#ifdef _WIN32
    return std::make_unique<CWindowsHidPlatform>(SystemWin32Calls());
#else
    return std::make_unique<CLinuxHidPlatform>();
#endif
}

// The device recorded in a capture file, answering as it did.
std::unique_ptr<CHidPlatform> ReplayPlatform(const std::string& path, ReplayEndListener ended,
                                             std::string& error) {
    std::string bytes;
    // The size limit is checked while reading, so a capture larger than kMaxReplayCaptureBytes
    // fails before it is parsed.
    if (!ReadNamedFile(path, "capture", kMaxReplayCaptureBytes, bytes, error)) {
        return nullptr;
    }
    std::vector<capture::CCaptureEvent> events;
    std::string why;
    std::unique_ptr<CHidPlatform> platform;
    // Either ReadCapture or Create may fill why. When ReadCapture fails, platform stays null, so
    // both kinds of failure reach the same prefixed message.
    if (capture::ReadCapture(bytes, events, why)) {
        platform = sim::CReplayHidPlatform::Create(std::move(events), std::move(ended), why);
    }
    if (!platform) {
        error = "Capture " + path + ": " + why;
    }
    return platform;
}

std::unique_ptr<CHidPlatform> ChoosePlatform(const DeviceOptions& options,
                                             ReplayEndListener replayEnded, std::string& error) {
    if (!options.replayPath.empty()) {
        return ReplayPlatform(options.replayPath, std::move(replayEnded), error);
    }
    // A default-constructed CSettings supplies the vendor ID when none was given; it is passed
    // only to the simulated platform.
    const int vendorId = options.vendorId.value_or(CSettings{}.usbVendorId);
    if (!options.simulate) {
        std::unique_ptr<CHidPlatform> system = SystemPlatform();
        if (options.devicePath.empty()) {
            return system;
        }
        return std::make_unique<CSingleNodePlatform>(std::move(system), options.devicePath);
    }
    // A bare --simulate uses this default profile unchanged.
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    if (!options.profilePath.empty()) {
        std::string text;
        if (!ReadNamedFile(options.profilePath, "profile", kMaxProfileBytes, text, error)) {
            return nullptr;
        }
        std::string why;
        if (!sim::LoadWardpostProfile(text, profile, why)) {
            error = "Profile " + options.profilePath + ": " + why;
            return nullptr;
        }
        // A recorded device keeps its distance from the PC's clock.
        if (profile.clockOffsetSeconds) {
            // The clock is recomputed from the local time now, so a profile recorded with an
            // offset of 120 starts two minutes ahead of this PC. A profile without an offset keeps
            // its clock exactly as written.
            profile.clock = ClockAtOffset(LocalTimeNow(), *profile.clockOffsetSeconds);
        }
    }
    return std::make_unique<sim::CSimulatedHidPlatform>(std::move(profile), vendorId);
}

}  // namespace

std::unique_ptr<capture::CCapturingPlatform> CreatePlatform(const DeviceOptions& options,
                                                            std::string& error,
                                                            ReplayEndListener replayEnded) {
    std::unique_ptr<CHidPlatform> chosen = ChoosePlatform(options, std::move(replayEnded), error);
    if (!chosen) {
        return nullptr;
    }
    // The platform is always wrapped so that capture can start later. When --capture is given, a
    // writer that cannot be created drops the chosen platform and returns null.
    auto capturing = std::make_unique<capture::CCapturingPlatform>(std::move(chosen));
    if (!options.capturePath.empty()) {
        std::unique_ptr<capture::CCaptureWriter> writer =
            capture::CCaptureWriter::Create(options.capturePath, error);
        if (!writer) {
            return nullptr;
        }
        capturing->StartCapture(std::move(writer));
    }
    return capturing;
}

}  // namespace tarvik::frontend
