#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// A HID interface present on the system.
struct HidDeviceInfo {
    std::string path;
    int vendorId = 0;
    int productId = 0;
};

// Report lengths in bytes, both including the report ID byte.
struct HidCapabilities {
    std::size_t inputReportLength = 0;
    std::size_t outputReportLength = 0;
};

// One open HID device. The window thread writes while the receive thread
// reads; WakeRead may come from either. The object is destroyed on whichever
// thread lets go of it last, after both have stopped using it.
class CHidDevice {
public:
    enum class EReadResult {
        Report,  // one whole input report arrived; `length` holds its size
        Woken,   // WakeRead was called; no report was taken
        Gone,    // the device has left; every later read says so too
    };

    virtual ~CHidDevice() = default;
    virtual HidCapabilities Capabilities() const = 0;
    // Writes one whole output report (report ID first). Returns the number of
    // bytes written, 0 on failure.
    virtual std::size_t WriteReport(const std::uint8_t* report, std::size_t length) = 0;
    // Waits for one whole input report (report ID first, at most `capacity`
    // bytes; a zero-length report is passed on as one), for WakeRead, or
    // until the device is gone.
    virtual EReadResult ReadReport(std::uint8_t* buffer, std::size_t capacity,
                                   std::size_t& length) = 0;
    // Makes the waiting ReadReport return Woken. A wake that finds no read
    // waiting is kept for the next ReadReport, so a wake given just before the
    // reader starts to wait is never lost.
    virtual void WakeRead() = 0;
    // Why the last ReadReport returned Woken or Gone, in the system's own
    // words (on Linux the error number and its message), for traces.
    virtual std::string LastReadError() const = 0;

    // How traces name what ReadReport does on this system: what it waits in,
    // and the call that hands over a report.
    struct CReadWords {
        const char* wait;
        const char* read;
    };
    virtual CReadWords ReadWords() const { return {"waiting for an input report", "read"}; }
};

// Arrival and removal of HID interfaces, as the system reports them. Change:
// the system applied new settings to an interface, access rights among them,
// so one that could not be opened may open now.
enum class EDeviceNotice { Arrival, Removal, Change, Other };

struct DeviceNotice {
    EDeviceNotice kind = EDeviceNotice::Other;
    std::string path;
    std::uint32_t code = 0;  // the system's own event code, for Change and Other
};

// The operating system's HID services: what the transport needs to find,
// open and watch the device.
class CHidPlatform {
public:
    virtual ~CHidPlatform() = default;
    // HID interfaces present now, in enumeration order; interfaces whose IDs
    // cannot be read are left out.
    virtual std::vector<HidDeviceInfo> EnumerateDevices() = 0;
    // Opens the interface for reading and writing. Null when it cannot, with
    // a text for the user that names the cause (and, where known, the fix).
    virtual std::unique_ptr<CHidDevice> OpenDevice(const std::string& path, std::string& error) = 0;
    // A descriptor that becomes readable while notices wait, or -1 when the
    // platform has none (the front end then asks on every poll tick).
    virtual int NoticeDescriptor() const = 0;
    // On Windows, which has no such descriptor: an event handle that is set
    // while notices wait. Null elsewhere, and when the platform has none.
    virtual void* NoticeEvent() const { return nullptr; }
    // Notices that arrived since the last call, oldest first.
    virtual std::vector<DeviceNotice> TakeNotices() = 0;
    // Called on the receive thread as it starts, before its first read: where
    // the system lets a program do so, reports are taken at once even while
    // the machine is busy.
    virtual void PrepareReceiveThread() {}
};

}  // namespace tarvik
