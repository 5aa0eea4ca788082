#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "usb/hid_platform.h"

namespace tarvik {

// A Win32 HANDLE, kept as an untyped pointer so that the backend's logic
// builds, and is tested, without the Windows headers. Null is no handle.
using Win32Handle = void*;

// Win32 error codes (winerror.h) that the logic tells apart.
namespace win32_error {
constexpr std::uint32_t kSuccess = 0;
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kOperationAborted = 995;
constexpr std::uint32_t kIoIncomplete = 996;
constexpr std::uint32_t kIoPending = 997;
constexpr std::uint32_t kDeviceNotConnected = 1167;
constexpr std::uint32_t kTimeout = 1460;
}  // namespace win32_error

// WM_DEVICECHANGE event codes (dbt.h) that the logic tells apart.
namespace win32_device_change {
constexpr std::uint32_t kArrival = 0x8000;
constexpr std::uint32_t kRemoveComplete = 0x8004;
}  // namespace win32_device_change

// The OVERLAPPED record of one read and its manual-reset completion event.
// The record is opaque here: room for the real one, which the calls put there.
struct OverlappedRead {
    alignas(8) std::array<unsigned char, 32> record{};
    Win32Handle event = nullptr;
};

// WaitForAny's answer when the wait itself failed.
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;

// A registration for device notices; ends it when let go.
class CNoticeRegistration {
public:
    virtual ~CNoticeRegistration() = default;
};

// One WM_DEVICECHANGE: its event code and, for a HID device-interface record,
// the interface's path (null for any other record).
using DeviceChangeCallback =
    std::function<void(std::uint32_t code, const std::u16string* interfacePath)>;

// The Win32 services the Windows HID backend uses, each a thin wrapper of one
// call or of a fixed sequence of them. Error results are GetLastError codes.
class CWin32Calls {
public:
    enum class EAccess {
        Query,               // no access rights: attributes only, granted even for a device in use
        ReadWriteOverlapped  // reading and writing, overlapped
    };

    virtual ~CWin32Calls() = default;

    // HidD_GetHidGuid, SetupDiGetClassDevsW (present device interfaces),
    // SetupDiEnumDeviceInterfaces, SetupDiGetDeviceInterfaceDetailW and
    // SetupDiDestroyDeviceInfoList: the paths of the HID interfaces present
    // now, in enumeration order.
    virtual std::vector<std::u16string> HidInterfacePaths() = 0;
    // CreateFileW of an existing interface, sharing reading and writing.
    // Null on failure, with the error.
    virtual Win32Handle OpenInterface(const std::u16string& path, EAccess access,
                                      std::uint32_t& error) = 0;
    virtual void CloseHandle(Win32Handle handle) = 0;
    // HidD_GetAttributes.
    virtual bool GetAttributes(Win32Handle device, int& vendorId, int& productId) = 0;
    // HidD_GetPreparsedData, HidP_GetCaps, HidD_FreePreparsedData.
    virtual bool GetCapabilities(Win32Handle device, HidCapabilities& caps) = 0;
    // HidD_SetNumInputBuffers.
    virtual bool SetNumInputBuffers(Win32Handle device, std::uint32_t count) = 0;

    // CreateEventW: unnamed, unsignalled. Null on failure, with the error.
    virtual Win32Handle CreateEventHandle(bool manualReset, std::uint32_t& error) = 0;
    virtual void SetEvent(Win32Handle event) = 0;
    // WaitForMultipleObjects for any one of `handles`, without limit: the
    // index of the lowest signalled handle, or kWaitFailed with the error.
    virtual std::uint32_t WaitForAny(const std::vector<Win32Handle>& handles,
                                     std::uint32_t& error) = 0;

    // ReadFile, overlapped, into `buffer`, which must stay put until the read
    // is over: resets the read's event and starts. kSuccess or kIoPending
    // when the read started (the event is set when it is over), else the error.
    virtual std::uint32_t StartRead(Win32Handle device, OverlappedRead& read, std::uint8_t* buffer,
                                    std::uint32_t length) = 0;
    // GetOverlappedResult, not waiting: kSuccess with the byte count,
    // kIoIncomplete while the read goes on, or the read's error.
    virtual std::uint32_t ReadResult(Win32Handle device, OverlappedRead& read,
                                     std::uint32_t& count) = 0;
    // CancelIoEx, then GetOverlappedResult waiting: the read is over on return.
    virtual void CancelRead(Win32Handle device, OverlappedRead& read) = 0;
    // WriteFile, overlapped, of one whole report, waited for at most
    // `timeoutMs` and cancelled after that: kSuccess with the byte count, or
    // the error (kTimeout when the device did not take it in time).
    virtual std::uint32_t WriteReport(Win32Handle device, const std::uint8_t* report,
                                      std::uint32_t length, std::uint32_t timeoutMs,
                                      std::uint32_t& written) = 0;

    // SetThreadPriority of the calling thread to THREAD_PRIORITY_TIME_CRITICAL.
    virtual void RaiseThreadToTimeCritical() = 0;

    // FormatMessageW: the system's text for an error code, in UTF-8.
    virtual std::string ErrorText(std::uint32_t error) = 0;

    // RegisterDeviceNotificationW for HID device interfaces, on a window of
    // its own thread that calls `callback` for every WM_DEVICECHANGE; the
    // registration ends (UnregisterDeviceNotification) and the thread is
    // gone once the returned object is let go of. Null on failure, with the
    // error.
    virtual std::unique_ptr<CNoticeRegistration> RegisterHidNotices(DeviceChangeCallback callback,
                                                                    std::uint32_t& error) = 0;
};

}  // namespace tarvik
