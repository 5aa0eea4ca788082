#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "usb/windows/win32_calls.h"

namespace tarvik::test {

using Bytes = std::vector<std::uint8_t>;

// The Win32 calls as a HID class driver with its interfaces answers them, as
// strict as the system: reads pend until a report comes or the interface goes,
// a read in flight must be over before its handle is closed, every handle
// must be closed exactly once (checked when the fake goes), and reports are
// taken only whole.
class CFakeWin32Calls : public CWin32Calls {
public:
    // ERROR_INVALID_USER_BUFFER: a report buffer of the wrong size.
    static constexpr std::uint32_t kInvalidUserBuffer = 1784;

    struct Interface {
        std::u16string path;
        int vendorId = 0;
        int productId = 0;
        HidCapabilities caps{65, 65};
        // The error CreateFileW gives when opening for reading and writing.
        std::uint32_t openError = win32_error::kSuccess;
        bool attributesReadable = true;
        bool capsReadable = true;
    };

    ~CFakeWin32Calls() override;

    // --- the test side ---
    void Plug(const Interface& device);
    // Every read in flight on the interface ends with "device not connected",
    // and so does everything done later on its handles.
    void Unplug(const std::u16string& path);
    // One input report to every handle open for reading on the interface: it
    // ends the read in flight or waits for the next one.
    void DeliverReport(const std::u16string& path, const Bytes& report);
    // Output reports are not taken: writes time out.
    void HoldWrites(bool hold);
    // One WM_DEVICECHANGE to the registered callback, if any.
    void Notify(std::uint32_t code, const std::u16string* path);
    void FailNoticeRegistration() { m_failRegistration = true; }

    // Waits, within a generous bound, until a read is in flight on the interface.
    bool WaitUntilReading(const std::u16string& path);
    std::vector<Bytes> Written(const std::u16string& path) const;
    std::uint32_t InputBuffers(const std::u16string& path) const;
    int ReadsStarted() const;
    int ReadsCancelled() const;
    bool IsSignalled(Win32Handle event) const;
    bool NoticesRegistered() const;
    // The threads that raised themselves to time-critical priority.
    std::vector<std::thread::id> TimeCriticalThreads() const;

    // --- the calls ---
    std::vector<std::u16string> HidInterfacePaths() override;
    Win32Handle OpenInterface(const std::u16string& path, EAccess access,
                              std::uint32_t& error) override;
    void CloseHandle(Win32Handle handle) override;
    bool GetAttributes(Win32Handle device, int& vendorId, int& productId) override;
    bool GetCapabilities(Win32Handle device, HidCapabilities& caps) override;
    bool SetNumInputBuffers(Win32Handle device, std::uint32_t count) override;
    Win32Handle CreateEventHandle(bool manualReset, std::uint32_t& error) override;
    void SetEvent(Win32Handle event) override;
    std::uint32_t WaitForAny(const std::vector<Win32Handle>& handles,
                             std::uint32_t& error) override;
    std::uint32_t StartRead(Win32Handle device, OverlappedRead& read, std::uint8_t* buffer,
                            std::uint32_t length) override;
    std::uint32_t ReadResult(Win32Handle device, OverlappedRead& read,
                             std::uint32_t& count) override;
    void CancelRead(Win32Handle device, OverlappedRead& read) override;
    void RaiseThreadToTimeCritical() override;
    std::uint32_t WriteReport(Win32Handle device, const std::uint8_t* report, std::uint32_t length,
                              std::uint32_t timeoutMs, std::uint32_t& written) override;
    std::string ErrorText(std::uint32_t error) override;
    std::unique_ptr<CNoticeRegistration> RegisterHidNotices(DeviceChangeCallback callback,
                                                            std::uint32_t& error) override;

private:
    class CRegistration;
    enum class EKind { Query, Device, Event };
    enum class ERead { None, Pending, Over };
    struct Handle {
        EKind kind = EKind::Event;
        std::u16string path;
        // The interface was unplugged while the handle was open.
        bool gone = false;
        // Events.
        bool manualReset = false;
        bool signalled = false;
        // Devices open for reading: the read and the reports waiting for one.
        ERead read = ERead::None;
        OverlappedRead* record = nullptr;
        std::uint8_t* buffer = nullptr;
        std::uint32_t length = 0;
        std::uint32_t result = win32_error::kSuccess;
        std::uint32_t count = 0;
        std::vector<Bytes> waiting;
    };
    struct Present {
        Interface device;
        bool plugged = true;
        std::uint32_t inputBuffers = 2;
        std::vector<Bytes> written;
    };

    Handle* Find(Win32Handle handle, EKind kind);
    Present* Device(const Handle& handle);
    void EndRead(Handle& handle, std::uint32_t result, const Bytes* report);
    void Signal(Win32Handle event);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Present> m_devices;
    std::map<std::uintptr_t, Handle> m_handles;
    std::uintptr_t m_nextHandle = 0x100;
    bool m_holdWrites = false;
    bool m_failRegistration = false;
    DeviceChangeCallback m_noticeCallback;
    int m_readsStarted = 0;
    int m_readsCancelled = 0;
    std::vector<std::thread::id> m_timeCritical;
};

}  // namespace tarvik::test
