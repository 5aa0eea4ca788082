/*
 * Finds, opens and watches HID interfaces through the Win32 calls it is given. The constructor
 * makes an auto-reset event, gives it to a notice queue and registers for HID notices that feed
 * that queue. The front end waits on NoticeEvent and then drains TakeNotices. EnumerateDevices
 * opens each interface for query only, to read its vendor and product IDs. OpenDevice opens one
 * path for overlapped reading and writing, reads its report lengths, and hands the handle with two
 * new events to a CWindowsHidDevice.
 */
#include "usb/windows/windows_hid_platform.h"

#include <utility>

#include "protocol/text_encoding.h"
#include "usb/windows/open_failure_text.h"
#include "usb/windows/owned_handle.h"
#include "usb/windows/windows_hid_device.h"

namespace tarvik {

CWindowsHidPlatform::CWindowsHidPlatform(CWin32Calls& calls) : m_calls(calls) {
    std::uint32_t error = win32_error::kSuccess;
    COwnedHandle event(m_calls, m_calls.CreateEventHandle(false, error));
    // Without the event there is no queue and no registration, so NoticeEvent gives null and
    // TakeNotices gives an empty list.
    if (event.Get() == nullptr) {
        return;
    }
    m_notices = std::make_unique<CNoticeQueue>(m_calls, std::move(event));
    CNoticeQueue* queue = m_notices.get();
    // The callback captures the raw queue, not this object. m_notices is declared before
    // m_registration, so the registration is destroyed first.
    m_registration = m_calls.RegisterHidNotices(
        [queue](std::uint32_t code, const std::u16string* path) { queue->Put(code, path); }, error);
}

std::vector<HidDeviceInfo> CWindowsHidPlatform::EnumerateDevices() {
    std::vector<HidDeviceInfo> devices;
    for (const std::u16string& path : m_calls.HidInterfacePaths()) {
        // Without access rights the IDs of any interface can be read, even
        // of one that another program (or the system) holds.
        std::uint32_t error = win32_error::kSuccess;
        const COwnedHandle query(m_calls,
                                 m_calls.OpenInterface(path, CWin32Calls::EAccess::Query, error));
        // The IDs start at zero. An entry is kept only when its interface opened and its
        // attributes could be read; the others are left out.
        HidDeviceInfo info{Utf16ToUtf8(path), 0, 0};
        if (query.Get() != nullptr &&
            m_calls.GetAttributes(query.Get(), info.vendorId, info.productId)) {
            devices.push_back(std::move(info));
        }
    }
    return devices;
}

std::unique_ptr<CHidDevice> CWindowsHidPlatform::OpenDevice(const std::string& path,
                                                            std::string& error) {
    std::uint32_t code = win32_error::kSuccess;
    COwnedHandle device(
        m_calls,
        m_calls.OpenInterface(Utf8ToUtf16(path), CWin32Calls::EAccess::ReadWriteOverlapped, code));
    if (device.Get() == nullptr) {
        error = OpenFailureText(path, code, m_calls.ErrorText(code));
        return nullptr;
    }
    HidCapabilities caps;
    if (!m_calls.GetCapabilities(device.Get(), caps)) {
        error = "Cannot read the report lengths of " + path;
        return nullptr;
    }
    // Without the larger buffer the system keeps its default of a few reports.
    m_calls.SetNumInputBuffers(device.Get(), kInputBuffers);
    // The false and true arguments make the wake auto-reset and readDone manual-reset, as the
    // device class requires.
    COwnedHandle wake(m_calls, m_calls.CreateEventHandle(false, code));
    COwnedHandle readDone(m_calls, m_calls.CreateEventHandle(true, code));
    if (wake.Get() == nullptr || readDone.Get() == nullptr) {
        error = "Cannot open " + path + ": " + m_calls.ErrorText(code);
        return nullptr;
    }
    return std::make_unique<CWindowsHidDevice>(m_calls, std::move(device), std::move(wake),
                                               std::move(readDone), caps);
}

void* CWindowsHidPlatform::NoticeEvent() const {
    return m_registration ? m_notices->Event() : nullptr;
}

std::vector<DeviceNotice> CWindowsHidPlatform::TakeNotices() {
    return m_notices ? m_notices->Take() : std::vector<DeviceNotice>{};
}

void CWindowsHidPlatform::PrepareReceiveThread() {
    m_calls.RaiseThreadToTimeCritical();
}

}  // namespace tarvik
