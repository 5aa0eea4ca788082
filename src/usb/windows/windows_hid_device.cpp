#include "usb/windows/windows_hid_device.h"

#include <algorithm>
#include <utility>

namespace tarvik {

CWindowsHidDevice::CWindowsHidDevice(CWin32Calls& calls, COwnedHandle device, COwnedHandle wake,
                                     COwnedHandle readDone, const HidCapabilities& caps)
    : m_calls(calls),
      m_device(std::move(device)),
      m_wake(std::move(wake)),
      m_readDone(std::move(readDone)),
      m_caps(caps),
      m_report(caps.inputReportLength) {
    m_read.event = m_readDone.Get();
}

CWindowsHidDevice::~CWindowsHidDevice() {
    // The system must be done with the report buffer before it goes.
    if (m_readPending) {
        m_calls.CancelRead(m_device.Get(), m_read);
    }
}

std::size_t CWindowsHidDevice::WriteReport(const std::uint8_t* report, std::size_t length) {
    std::uint32_t written = 0;
    const std::uint32_t error = m_calls.WriteReport(
        m_device.Get(), report, static_cast<std::uint32_t>(length), kWriteTimeoutMs, written);
    return error == win32_error::kSuccess ? written : 0;
}

CHidDevice::EReadResult CWindowsHidDevice::ReadReport(std::uint8_t* buffer, std::size_t capacity,
                                                      std::size_t& length) {
    if (m_gone) {
        return EReadResult::Gone;
    }
    // A device without input reports is only waited on for the wake; its
    // removal comes as a notice.
    const bool reads = !m_report.empty();
    if (reads && !m_readPending) {
        const std::uint32_t started = m_calls.StartRead(
            m_device.Get(), m_read, m_report.data(), static_cast<std::uint32_t>(m_report.size()));
        if (started != win32_error::kSuccess && started != win32_error::kIoPending) {
            return Gone(started);
        }
        m_readPending = true;
    }
    // The wait names the first of its handles that is signalled: a report
    // the device already sent is taken before a wake, so a device that
    // answered just before it left is heard out. The wake stays set.
    std::vector<Win32Handle> waitOn;
    if (reads) {
        waitOn.push_back(m_readDone.Get());
    }
    waitOn.push_back(m_wake.Get());
    std::uint32_t waitError = win32_error::kSuccess;
    const std::uint32_t signalled = m_calls.WaitForAny(waitOn, waitError);
    if (signalled >= waitOn.size()) {
        return Gone(waitError);
    }
    if (waitOn[signalled] == m_wake.Get()) {
        m_readError = win32_error::kIoIncomplete;
        return EReadResult::Woken;
    }
    std::uint32_t count = 0;
    const std::uint32_t result = m_calls.ReadResult(m_device.Get(), m_read, count);
    m_readPending = false;
    if (result != win32_error::kSuccess) {
        // However the system words it (the device is not connected, the
        // command is not understood, the operation was aborted), a read that
        // fails means the interface is gone for this handle.
        return Gone(result);
    }
    length = std::min<std::size_t>({count, capacity, m_report.size()});
    std::copy_n(m_report.begin(), length, buffer);
    return EReadResult::Report;
}

void CWindowsHidDevice::WakeRead() {
    m_calls.SetEvent(m_wake.Get());
}

std::string CWindowsHidDevice::LastReadError() const {
    return std::to_string(m_readError) + " (" + m_calls.ErrorText(m_readError) + ")";
}

CHidDevice::EReadResult CWindowsHidDevice::Gone(std::uint32_t error) {
    m_gone = true;
    m_readError = error;
    return EReadResult::Gone;
}

}  // namespace tarvik
