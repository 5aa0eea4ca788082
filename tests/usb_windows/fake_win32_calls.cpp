/*
 * Fake of the Win32 HID calls, with all state kept behind one mutex. m_devices holds one Present
 * per path, with the device, whether it is plugged, its input buffer count and the reports written
 * to it. m_handles maps integer ids, handed out as Win32Handle values, to query, device or event
 * handles. StartRead marks a device handle Pending and stores the buffer. DeliverReport, Unplug
 * and CancelRead finish the read through EndRead, which fills the buffer and signals the read's
 * event, and ReadResult collects the result. m_changed wakes WaitForAny and WaitUntilReading
 * whenever state changes.
 */
#include "fake_win32_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace tarvik::test {

// Releasing the registration clears the callback under the lock, so a later Notify calls nothing.
class CFakeWin32Calls::CRegistration : public CNoticeRegistration {
public:
    explicit CRegistration(CFakeWin32Calls& calls) : m_calls(calls) {}
    ~CRegistration() override {
        std::lock_guard<std::mutex> lock(m_calls.m_mutex);
        m_calls.m_noticeCallback = nullptr;
    }

private:
    CFakeWin32Calls& m_calls;
};

CFakeWin32Calls::~CFakeWin32Calls() {
    // Each handle still open when the fake goes away counts as a test failure.
    for (const auto& [id, handle] : m_handles) {
        ADD_FAILURE() << "handle " << id << " was never closed";
    }
    if (m_noticeCallback) {
        ADD_FAILURE() << "the notice registration was never released";
    }
}

void CFakeWin32Calls::Plug(const Interface& device) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Plugged in again: a new device behind the same path.
    m_devices.erase(std::remove_if(m_devices.begin(), m_devices.end(),
                                   [&](const Present& p) { return p.device.path == device.path; }),
                    m_devices.end());
    m_devices.push_back(Present{device, true, 2, {}});
}

void CFakeWin32Calls::Unplug(const std::u16string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Present& present : m_devices) {
        if (present.device.path == path) {
            // The device drops out of enumeration and out of new opens, but handles already open
            // on it stay in m_handles.
            present.plugged = false;
        }
    }
    for (auto& [id, handle] : m_handles) {
        if (handle.kind != EKind::Device || handle.path != path) {
            continue;
        }
        // Marks the handle gone, so later StartRead and WriteReport calls fail with
        // device-not-connected, and a read in flight ends now with that error.
        handle.gone = true;
        if (handle.read == ERead::Pending) {
            EndRead(handle, win32_error::kDeviceNotConnected, nullptr);
        }
    }
    m_changed.notify_all();
}

void CFakeWin32Calls::DeliverReport(const std::u16string& path, const Bytes& report) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [id, handle] : m_handles) {
        if (handle.kind != EKind::Device || handle.path != path || handle.gone) {
            continue;
        }
        if (handle.read == ERead::Pending) {
            // A read in flight takes the report directly and nothing is queued.
            EndRead(handle, win32_error::kSuccess, &report);
            continue;
        }
        handle.waiting.push_back(report);
        // The class driver keeps as many reports as it has buffers; the
        // oldest gives way.
        if (handle.waiting.size() > Device(handle)->inputBuffers) {
            handle.waiting.erase(handle.waiting.begin());
        }
    }
    m_changed.notify_all();
}

void CFakeWin32Calls::HoldWrites(bool hold) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdWrites = hold;
}

// Copies the callback under the lock and calls it outside, so the callback can call back into the
// fake without deadlocking on the non-recursive mutex.
void CFakeWin32Calls::Notify(std::uint32_t code, const std::u16string* path) {
    DeviceChangeCallback callback;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_noticeCallback;
    }
    if (callback) {
        callback(code, path);
    }
}

bool CFakeWin32Calls::WaitUntilReading(const std::u16string& path) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked again on every notify. The call returns false if no read on the
    // path is pending within 10 seconds.
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
        return std::any_of(m_handles.begin(), m_handles.end(), [&](const auto& entry) {
            return entry.second.kind == EKind::Device && entry.second.path == path &&
                   entry.second.read == ERead::Pending;
        });
    });
}

// Returns a copy of the reports written, or an empty list for an unknown path.
std::vector<Bytes> CFakeWin32Calls::Written(const std::u16string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Present& present : m_devices) {
        if (present.device.path == path) {
            return present.written;
        }
    }
    return {};
}

std::uint32_t CFakeWin32Calls::InputBuffers(const std::u16string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Present& present : m_devices) {
        if (present.device.path == path) {
            return present.inputBuffers;
        }
    }
    return 0;
}

int CFakeWin32Calls::ReadsStarted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_readsStarted;
}

int CFakeWin32Calls::ReadsCancelled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_readsCancelled;
}

// False for a closed handle as well as for an unsignalled one.
bool CFakeWin32Calls::IsSignalled(Win32Handle event) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_handles.find(reinterpret_cast<std::uintptr_t>(event));
    return found != m_handles.end() && found->second.signalled;
}

std::vector<std::thread::id> CFakeWin32Calls::TimeCriticalThreads() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timeCritical;
}

void CFakeWin32Calls::RaiseThreadToTimeCritical() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeCritical.push_back(std::this_thread::get_id());
}

bool CFakeWin32Calls::NoticesRegistered() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<bool>(m_noticeCallback);
}

std::vector<std::u16string> CFakeWin32Calls::HidInterfacePaths() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::u16string> paths;
    for (const Present& present : m_devices) {
        if (present.plugged) {
            paths.push_back(present.device.path);
        }
    }
    return paths;
}

Win32Handle CFakeWin32Calls::OpenInterface(const std::u16string& path, EAccess access,
                                           std::uint32_t& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto present = std::find_if(m_devices.begin(), m_devices.end(), [&](const Present& p) {
        return p.plugged && p.device.path == path;
    });
    if (present == m_devices.end()) {
        error = win32_error::kFileNotFound;
        return nullptr;
    }
    // Only overlapped read-write opens can fail with openError, so query opens still succeed on
    // such a device.
    if (access == EAccess::ReadWriteOverlapped && present->device.openError != 0) {
        error = present->device.openError;
        return nullptr;
    }
    Handle handle;
    handle.kind = access == EAccess::Query ? EKind::Query : EKind::Device;
    handle.path = path;
    // Ids come from a counter that only goes up, so a closed handle's id is never handed out
    // again.
    const std::uintptr_t id = m_nextHandle++;
    m_handles.emplace(id, std::move(handle));
    return reinterpret_cast<Win32Handle>(id);
}

void CFakeWin32Calls::CloseHandle(Win32Handle handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == m_handles.end()) {
        ADD_FAILURE() << "closed a handle that is not open";
        return;
    }
    // Closing with a read in flight is reported as a failure, but the handle is closed anyway.
    if (found->second.read == ERead::Pending) {
        ADD_FAILURE() << "closed a device with a read in flight into its buffer";
    }
    m_handles.erase(found);
}

bool CFakeWin32Calls::GetAttributes(Win32Handle device, int& vendorId, int& productId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Attributes need a query handle, while capabilities, buffers, reads and writes need a device
    // handle, because Find returns null when the kind does not match.
    Handle* handle = Find(device, EKind::Query);
    Present* present = handle != nullptr ? Device(*handle) : nullptr;
    if (present == nullptr || !present->device.attributesReadable) {
        return false;
    }
    vendorId = present->device.vendorId;
    productId = present->device.productId;
    return true;
}

bool CFakeWin32Calls::GetCapabilities(Win32Handle device, HidCapabilities& caps) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Handle* handle = Find(device, EKind::Device);
    Present* present = handle != nullptr ? Device(*handle) : nullptr;
    if (present == nullptr || !present->device.capsReadable) {
        return false;
    }
    caps = present->device.caps;
    return true;
}

bool CFakeWin32Calls::SetNumInputBuffers(Win32Handle device, std::uint32_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Handle* handle = Find(device, EKind::Device);
    Present* present = handle != nullptr ? Device(*handle) : nullptr;
    if (present == nullptr) {
        return false;
    }
    // The count lives on the device entry, so it outlives the handle and resets only when the
    // device is plugged in again.
    present->inputBuffers = count;
    return true;
}

Win32Handle CFakeWin32Calls::CreateEventHandle(bool manualReset, std::uint32_t& /*error*/) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Handle handle;
    handle.kind = EKind::Event;
    handle.manualReset = manualReset;
    const std::uintptr_t id = m_nextHandle++;
    m_handles.emplace(id, std::move(handle));
    return reinterpret_cast<Win32Handle>(id);
}

void CFakeWin32Calls::SetEvent(Win32Handle event) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Signal(event);
}

std::uint32_t CFakeWin32Calls::WaitForAny(const std::vector<Win32Handle>& handles,
                                          std::uint32_t& error) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Checks every handle before waiting, so a bad handle fails at once instead of blocking
    // forever.
    for (Win32Handle handle : handles) {
        if (Find(handle, EKind::Event) == nullptr) {
            error = 6;  // ERROR_INVALID_HANDLE
            return kWaitFailed;
        }
    }
    std::uint32_t signalled = kWaitFailed;
    // Scans in order, so the lowest signalled index wins: with events 0 and 1 both set, the result
    // is 0.
    m_changed.wait(lock, [&] {
        for (std::size_t i = 0; i < handles.size(); ++i) {
            if (Find(handles[i], EKind::Event)->signalled) {
                signalled = static_cast<std::uint32_t>(i);
                return true;
            }
        }
        return false;
    });
    Handle* event = Find(handles[signalled], EKind::Event);
    // An auto-reset event is used up by the wait, while a manual-reset event stays set.
    if (!event->manualReset) {
        event->signalled = false;
    }
    return signalled;
}

std::uint32_t CFakeWin32Calls::StartRead(Win32Handle device, OverlappedRead& read,
                                         std::uint8_t* buffer, std::uint32_t length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Handle* handle = Find(device, EKind::Device);
    if (handle == nullptr) {
        return 6;  // ERROR_INVALID_HANDLE
    }
    ++m_readsStarted;
    // A non-fatal expectation, so the second read still goes ahead.
    EXPECT_NE(handle->read, ERead::Pending) << "a second read while one is in flight";
    if (handle->gone) {
        return win32_error::kDeviceNotConnected;
    }
    Present* present = Device(*handle);
    // A buffer shorter than the input report length is refused before any read is left pending.
    if (length < present->device.caps.inputReportLength) {
        return kInvalidUserBuffer;
    }
    Handle* done = Find(read.event, EKind::Event);
    EXPECT_TRUE(done != nullptr && done->manualReset) << "a read needs a manual-reset event";
    // Clears the event before the read starts, so a signal can only come from this read ending.
    done->signalled = false;
    handle->read = ERead::Pending;
    handle->record = &read;
    handle->buffer = buffer;
    handle->length = length;
    // Waiting reports are served oldest first. The read still ends through EndRead and stays in
    // the Over state until ReadResult collects it.
    if (!handle->waiting.empty()) {
        const Bytes report = handle->waiting.front();
        handle->waiting.erase(handle->waiting.begin());
        EndRead(*handle, win32_error::kSuccess, &report);
        return win32_error::kSuccess;
    }
    m_changed.notify_all();
    return win32_error::kIoPending;
}

std::uint32_t CFakeWin32Calls::ReadResult(Win32Handle device, OverlappedRead& read,
                                          std::uint32_t& count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Handle* handle = Find(device, EKind::Device);
    // The result must be asked for with the same OverlappedRead that started the read.
    if (handle == nullptr || handle->record != &read || handle->read == ERead::None) {
        ADD_FAILURE() << "the result of a read that was never started";
        return 6;
    }
    if (handle->read == ERead::Pending) {
        return win32_error::kIoIncomplete;
    }
    // Collecting the result lets the next StartRead begin.
    handle->read = ERead::None;
    count = handle->count;
    return handle->result;
}

void CFakeWin32Calls::CancelRead(Win32Handle device, OverlappedRead& read) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Handle* handle = Find(device, EKind::Device);
    if (handle == nullptr || handle->record != &read) {
        ADD_FAILURE() << "cancelled a read that was never started";
        return;
    }
    ++m_readsCancelled;
    // A pending read ends as aborted. A finished but uncollected result is discarded as well,
    // together with any report it held.
    if (handle->read == ERead::Pending) {
        EndRead(*handle, win32_error::kOperationAborted, nullptr);
    }
    handle->read = ERead::None;
}

std::uint32_t CFakeWin32Calls::WriteReport(Win32Handle device, const std::uint8_t* report,
                                           std::uint32_t length, std::uint32_t /*timeoutMs*/,
                                           std::uint32_t& written) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Handle* handle = Find(device, EKind::Device);
    if (handle == nullptr) {
        return 6;
    }
    if (handle->gone) {
        return win32_error::kDeviceNotConnected;
    }
    Present* present = Device(*handle);
    // Writes must be exactly the output report length.
    if (length != present->device.caps.outputReportLength) {
        return kInvalidUserBuffer;
    }
    // Held writes time out and record nothing. Gone handles and wrong lengths are checked before
    // this.
    if (m_holdWrites) {
        return win32_error::kTimeout;
    }
    present->written.emplace_back(report, report + length);
    written = length;
    return win32_error::kSuccess;
}

std::string CFakeWin32Calls::ErrorText(std::uint32_t error) {
    return "system text " + std::to_string(error);
}

std::unique_ptr<CNoticeRegistration> CFakeWin32Calls::RegisterHidNotices(
    DeviceChangeCallback callback, std::uint32_t& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failRegistration) {
        error = 1;  // ERROR_INVALID_FUNCTION
        return nullptr;
    }
    // A second registration while one is held is an expectation failure, and the new callback
    // replaces the old one.
    EXPECT_FALSE(m_noticeCallback) << "registered twice";
    m_noticeCallback = std::move(callback);
    return std::make_unique<CRegistration>(*this);
}

CFakeWin32Calls::Handle* CFakeWin32Calls::Find(Win32Handle handle, EKind kind) {
    const auto found = m_handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == m_handles.end() || found->second.kind != kind) {
        return nullptr;
    }
    return &found->second;
}

// Returns the first entry with the handle's path; Plug keeps one entry per path.
CFakeWin32Calls::Present* CFakeWin32Calls::Device(const Handle& handle) {
    for (Present& present : m_devices) {
        if (present.device.path == handle.path) {
            return &present;
        }
    }
    return nullptr;
}

// The caller holds the lock. The count stays 0 unless a report is copied: a 65-byte report into a
// 64-byte buffer ends with kInvalidUserBuffer and a count of 0.
void CFakeWin32Calls::EndRead(Handle& handle, std::uint32_t result, const Bytes* report) {
    handle.read = ERead::Over;
    handle.result = result;
    handle.count = 0;
    if (report != nullptr) {
        // A report longer than the buffer does not fit: the class driver
        // refuses the read rather than cut the report.
        if (report->size() > handle.length) {
            handle.result = kInvalidUserBuffer;
        } else {
            std::copy(report->begin(), report->end(), handle.buffer);
            handle.count = static_cast<std::uint32_t>(report->size());
        }
    }
    // Signals the event of the read being ended, which also wakes WaitForAny.
    Signal(handle.record->event);
}

// The caller holds the lock, and every waiter on m_changed is woken.
void CFakeWin32Calls::Signal(Win32Handle event) {
    Handle* handle = Find(event, EKind::Event);
    if (handle == nullptr) {
        ADD_FAILURE() << "set an event that is not open";
        return;
    }
    handle->signalled = true;
    m_changed.notify_all();
}

}  // namespace tarvik::test
