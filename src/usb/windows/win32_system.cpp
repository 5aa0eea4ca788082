/*
 * Implements CWin32Calls on the real Win32, SetupAPI and HID calls, with one shared instance from
 * SystemWin32Calls. Handles cross as untyped pointers, and UTF-16 strings cross as wchar_t, which
 * the static asserts justify. Each read keeps its OVERLAPPED inside the caller's OverlappedRead:
 * StartRead builds it there, and ReadResult and CancelRead reach it through Record, so the record
 * must stay in place until the read is over. Each write waits for itself on an event of its own.
 */
#include "usb/windows/win32_system.h"

#include <new>
#include <vector>

#include "protocol/text_encoding.h"
#include "usb/windows/notice_window.h"
#include "usb/windows/win32_headers.h"

namespace tarvik {

namespace {

// Lets Wide reinterpret UTF-16 text as wide characters for the W functions.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");
// Checks that an OVERLAPPED fits the opaque room OverlappedRead reserves for it, in size and in
// alignment.
static_assert(sizeof(OVERLAPPED) <= sizeof(OverlappedRead::record) &&
                  alignof(OVERLAPPED) <= alignof(OverlappedRead),
              "the opaque record holds an OVERLAPPED");

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

OVERLAPPED* Record(OverlappedRead& read) {
    // Reaches the OVERLAPPED that StartRead placed in that storage with placement new.
    return std::launder(reinterpret_cast<OVERLAPPED*>(read.record.data()));
}

// The device path of one interface of the list: the size first, then the
// path. Empty when the system would not tell.
std::u16string InterfacePath(HDEVINFO list, SP_DEVICE_INTERFACE_DATA& interfaceData) {
    DWORD size = 0;
    // A call without a buffer fails but reports the size it needs, in bytes.
    SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
        return {};
    }
    // A buffer aligned for the detail header, whose path runs on past it.
    std::vector<SP_DEVICE_INTERFACE_DETAIL_DATA_W> buffer(
        size / sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) + 1);
    SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail = buffer.data();
    // cbSize is the header's size, not the buffer's, as the call requires.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, detail, size, nullptr, nullptr)) {
        return {};
    }
    return std::u16string(reinterpret_cast<const char16_t*>(detail->DevicePath));
}

class CWin32System : public CWin32Calls {
public:
    std::vector<std::u16string> HidInterfacePaths() override {
        std::vector<std::u16string> paths;
        GUID hidGuid;
        HidD_GetHidGuid(&hidGuid);
        const HDEVINFO list =
            SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (list == INVALID_HANDLE_VALUE) {
            return paths;
        }
        for (DWORD index = 0;; ++index) {
            SP_DEVICE_INTERFACE_DATA interfaceData{};
            interfaceData.cbSize = sizeof interfaceData;
            // This fails once `index` passes the last interface, which ends the loop.
            if (!SetupDiEnumDeviceInterfaces(list, nullptr, &hidGuid, index, &interfaceData)) {
                break;
            }
            std::u16string path = InterfacePath(list, interfaceData);
            // Interfaces whose path could not be read are left out.
            if (!path.empty()) {
                paths.push_back(std::move(path));
            }
        }
        SetupDiDestroyDeviceInfoList(list);
        return paths;
    }

    Win32Handle OpenInterface(const std::u16string& path, EAccess access,
                              std::uint32_t& error) override {
        // Query opens with no access rights and without overlapping; only the read-write open is
        // overlapped.
        const bool readWrite = access == EAccess::ReadWriteOverlapped;
        const HANDLE handle =
            CreateFileW(Wide(path), readWrite ? GENERIC_READ | GENERIC_WRITE : 0,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        readWrite ? FILE_FLAG_OVERLAPPED : 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            return nullptr;
        }
        return handle;
    }

    void CloseHandle(Win32Handle handle) override { ::CloseHandle(handle); }

    bool GetAttributes(Win32Handle device, int& vendorId, int& productId) override {
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof attributes;
        if (!HidD_GetAttributes(device, &attributes)) {
            return false;
        }
        vendorId = attributes.VendorID;
        productId = attributes.ProductID;
        return true;
    }

    bool GetCapabilities(Win32Handle device, HidCapabilities& caps) override {
        PHIDP_PREPARSED_DATA preparsed = nullptr;
        if (!HidD_GetPreparsedData(device, &preparsed)) {
            return false;
        }
        HIDP_CAPS hidCaps{};
        // The preparsed data is freed whatever the answer. `caps` is filled from the
        // zero-initialized record either way, and the return value tells whether it was read.
        const bool read = HidP_GetCaps(preparsed, &hidCaps) == HIDP_STATUS_SUCCESS;
        HidD_FreePreparsedData(preparsed);
        caps = HidCapabilities{hidCaps.InputReportByteLength, hidCaps.OutputReportByteLength};
        return read;
    }

    bool SetNumInputBuffers(Win32Handle device, std::uint32_t count) override {
        return HidD_SetNumInputBuffers(device, count) != FALSE;
    }

    void RaiseThreadToTimeCritical() override {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    }

    Win32Handle CreateEventHandle(bool manualReset, std::uint32_t& error) override {
        // The event is always created unsignalled, with manual reset only when asked.
        const HANDLE event = CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr);
        if (event == nullptr) {
            error = GetLastError();
        }
        return event;
    }

    void SetEvent(Win32Handle event) override { ::SetEvent(event); }

    std::uint32_t WaitForAny(const std::vector<Win32Handle>& handles,
                             std::uint32_t& error) override {
        const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(handles.size()),
                                                    handles.data(), FALSE, INFINITE);
        // Any result outside the signalled range, such as WAIT_FAILED, returns kWaitFailed.
        if (result >= WAIT_OBJECT_0 + handles.size()) {
            error = GetLastError();
            return kWaitFailed;
        }
        return result - WAIT_OBJECT_0;
    }

    std::uint32_t StartRead(Win32Handle device, OverlappedRead& read, std::uint8_t* buffer,
                            std::uint32_t length) override {
        // Each read gets a fresh zeroed OVERLAPPED, so no offset or status from the previous read
        // carries over.
        OVERLAPPED* record = new (read.record.data()) OVERLAPPED{};
        record->hEvent = read.event;
        // The event is reset before starting, so a signal left from the previous read is not taken
        // for this one.
        ResetEvent(read.event);
        // TRUE means the read finished at once. Otherwise the error is returned as is, and
        // ERROR_IO_PENDING means the read is under way.
        if (ReadFile(device, buffer, length, nullptr, record)) {
            return ERROR_SUCCESS;
        }
        return GetLastError();
    }

    std::uint32_t ReadResult(Win32Handle device, OverlappedRead& read,
                             std::uint32_t& count) override {
        DWORD transferred = 0;
        // This call does not wait: a read still running fails with ERROR_IO_INCOMPLETE, which
        // passes through as kIoIncomplete.
        if (!GetOverlappedResult(device, Record(read), &transferred, FALSE)) {
            return GetLastError();
        }
        count = transferred;
        return ERROR_SUCCESS;
    }

    void CancelRead(Win32Handle device, OverlappedRead& read) override {
        CancelIoEx(device, Record(read));
        DWORD transferred = 0;
        // Waiting here means the system no longer writes to the buffer or the record once this
        // returns.
        GetOverlappedResult(device, Record(read), &transferred, TRUE);
    }

    std::uint32_t WriteReport(Win32Handle device, const std::uint8_t* report, std::uint32_t length,
                              std::uint32_t timeoutMs, std::uint32_t& written) override {
        const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (done == nullptr) {
            return GetLastError();
        }
        OVERLAPPED record{};
        record.hEvent = done;
        DWORD error = ERROR_SUCCESS;
        if (!WriteFile(device, report, length, nullptr, &record)) {
            error = GetLastError();
        }
        // A write that failed at once skips the wait and leaves `written` untouched.
        if (error == ERROR_IO_PENDING || error == ERROR_SUCCESS) {
            error = ERROR_SUCCESS;
            if (WaitForSingleObject(done, timeoutMs) == WAIT_TIMEOUT) {
                CancelIoEx(device, &record);
                // ERROR_TIMEOUT is kept whatever GetOverlappedResult answers next.
                error = ERROR_TIMEOUT;
            }
            DWORD transferred = 0;
            // Waits for the cancellation too: the record must outlive the write.
            if (!GetOverlappedResult(device, &record, &transferred, TRUE) &&
                error == ERROR_SUCCESS) {
                error = GetLastError();
            }
            written = transferred;
        }
        ::CloseHandle(done);
        return error;
    }

    std::string ErrorText(std::uint32_t error) override {
        // The buffer has room for 512 wide characters. FormatMessageW returns 0 when it fails,
        // which gives "unknown error" below.
        wchar_t text[512];
        DWORD length =
            FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           error, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
        // The system's texts end in a line break and often a full stop.
        while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                              text[length - 1] == L'.' || text[length - 1] == L' ')) {
            // For example, a text ending in ".\r\n" loses all three characters.
            --length;
        }
        if (length == 0) {
            return "unknown error";
        }
        return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text), length));
    }

    std::unique_ptr<CNoticeRegistration> RegisterHidNotices(DeviceChangeCallback callback,
                                                            std::uint32_t& error) override {
        return StartNoticeWindow(std::move(callback), error);
    }
};

}  // namespace

CWin32Calls& SystemWin32Calls() {
    // A function-local static, so the program has one instance, built on first use.
    static CWin32System system;
    return system;
}

}  // namespace tarvik
