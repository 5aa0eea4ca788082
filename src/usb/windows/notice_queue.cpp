/*
 * Turns each WM_DEVICECHANGE into a DeviceNotice and queues it under a mutex. Put runs on the
 * notice thread: it appends the notice, then sets the event. Take runs on the window thread and
 * empties the queue in one step.
 */
#include "usb/windows/notice_queue.h"

#include <utility>

#include "protocol/text_encoding.h"

namespace tarvik {

DeviceNotice NoticeForDeviceChange(std::uint32_t code, const std::u16string* interfacePath) {
    DeviceNotice notice{EDeviceNotice::Other, "", code};
    if (interfacePath == nullptr) {
        return notice;
    }
    notice.path = Utf16ToUtf8(*interfacePath);
    if (code == win32_device_change::kArrival) {
        notice.kind = EDeviceNotice::Arrival;
    } else if (code == win32_device_change::kRemoveComplete) {
        notice.kind = EDeviceNotice::Removal;
    }
    return notice;
}

CNoticeQueue::CNoticeQueue(CWin32Calls& calls, COwnedHandle event)
    : m_calls(calls), m_event(std::move(event)) {}

void CNoticeQueue::Put(std::uint32_t code, const std::u16string* interfacePath) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notices.push_back(NoticeForDeviceChange(code, interfacePath));
    }
    // The event is set after the lock is released, so a waiter woken by it can take the lock at
    // once.
    m_calls.SetEvent(m_event.Get());
}

std::vector<DeviceNotice> CNoticeQueue::Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_notices, {});
}

}  // namespace tarvik
