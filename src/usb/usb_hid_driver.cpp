#include "usb/usb_hid_driver.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include "protocol/message_frame.h"
#include "usb/port_error.h"

namespace tarvik {

namespace {

// While no device is open the receive thread looks again this often.
constexpr auto kIdlePause = std::chrono::milliseconds(80);

bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

CUSBHIDDriver::CUSBHIDDriver(CHidPlatform& platform, CTransportNotifier& notifier)
    : m_platform(platform), m_notifier(notifier) {}

CUSBHIDDriver::~CUSBHIDDriver() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopThread.store(true);
    }
    CloseDevice();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CUSBHIDDriver::SetDataReadyNotifier(std::function<void()> dataReady) {
    m_dataReady.Set(std::move(dataReady));
}

void CUSBHIDDriver::SetDeviceGoneNotifier(
    std::function<void(std::uint32_t connection)> deviceGone) {
    m_deviceGone.Set(std::move(deviceGone));
}

void CUSBHIDDriver::Initialize() {
    if (m_thread.joinable()) {
        return;
    }
    m_thread = std::thread([this] { ReadLoop(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_threadStarted; });
}

bool CUSBHIDDriver::OpenDevice(std::int32_t vendorId, std::int32_t productId) {
    if (IsConnected()) {
        return true;
    }
    m_vendorId = vendorId;
    m_productId = productId;
    m_lastOpenError.clear();
    for (const HidDeviceInfo& info : m_platform.EnumerateDevices()) {
        if (info.vendorId != m_vendorId || (m_productId != 0 && info.productId != m_productId)) {
            continue;
        }
        // The first match fixes the product looked for, also for later arrivals.
        m_productId = info.productId;
        m_devicePath = info.path;
        if (TakeDevice(info.path)) {
            break;
        }
    }
    return IsConnected();
}

bool CUSBHIDDriver::TakeDevice(const std::string& path) {
    std::string error;
    std::unique_ptr<CHidDevice> device = m_platform.OpenDevice(path, error);
    if (!device) {
        m_lastOpenError = error;
        return false;
    }
    const HidCapabilities caps = device->Capabilities();
    if (caps.inputReportLength > kReportBufferBytes ||
        caps.outputReportLength > kReportBufferBytes) {
        m_lastOpenError = "The device " + path + " uses reports longer than 260 bytes.";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = COpenDevice{std::move(device), caps, m_open.number + 1};
        m_connected.store(true, std::memory_order_release);
    }
    m_wake.notify_all();
    return true;
}

CUSBHIDDriver::EDeviceChange CUSBHIDDriver::HandleDeviceChange(const DeviceNotice& notice) {
    switch (notice.kind) {
        case EDeviceNotice::Arrival:
            // The whole list is looked through again; the arrived path is not used.
            if (!IsConnected() && OpenDevice(m_vendorId, m_productId)) {
                return EDeviceChange::Attached;
            }
            return EDeviceChange::Other;
        case EDeviceNotice::Removal:
            if (SamePathIgnoringCase(notice.path, m_devicePath)) {
                CloseDevice();
                return EDeviceChange::Detached;
            }
            return EDeviceChange::Other;
        case EDeviceNotice::Change:
            // The rules that give access to a node are applied with a change,
            // so a device refused for want of rights may open now.
            if (!IsConnected() && OpenDevice(m_vendorId, m_productId)) {
                return EDeviceChange::Attached;
            }
            break;
        case EDeviceNotice::Other:
            break;
    }
    Trace("Device notice ignored: 0x%08x\n", notice.code);
    return EDeviceChange::Other;
}

CUSBHIDDriver::EDeviceChange CUSBHIDDriver::HandleDeviceGone(std::uint32_t connection) {
    if (!IsConnected() || m_open.number != connection) {
        return EDeviceChange::Other;
    }
    CloseDevice();
    return EDeviceChange::Detached;
}

void CUSBHIDDriver::CloseDevice() {
    std::shared_ptr<CHidDevice> device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected.store(false, std::memory_order_release);
        device = std::move(m_open.device);
    }
    // The flag is clear before the receive thread wakes, so it lets go of the
    // device, whether it waits for a report or for room in the ring.
    if (device) {
        device->WakeRead();
    }
    m_wake.notify_all();
    m_devicePath.clear();
}

std::size_t CUSBHIDDriver::ReadBytes(std::uint8_t* buffer, std::size_t capacity) {
    // Until the receive thread has emptied the ring for the device opened
    // last, what it holds is left over from an earlier connection. What the
    // device opened last sent stays readable after it was closed: a device
    // that answers and then leaves the bus (to restart, say) is heard out.
    if (m_ringConnection.load(std::memory_order_acquire) != m_open.number) {
        return 0;
    }
    const std::size_t count = m_ring.Take(buffer, capacity);
    if (count > 0) {
        // The receive thread may be waiting for this room.
        { std::lock_guard<std::mutex> lock(m_mutex); }
        m_wake.notify_all();
    }
    return count;
}

bool CUSBHIDDriver::SendBytes(CFrameBuffer& frame, std::uint32_t& error) {
    if (!IsConnected()) {
        m_notifier.ShowMessage("SendBytes: USB device not available");
        error = kSendNoDevice;
        return false;
    }
    const std::optional<std::size_t> size = CompleteFrame(frame);
    if (!size) {
        m_notifier.ShowMessage("SendBytes: size limit exceeded");
        error = kSendFrameTooLong;
        return false;
    }
    if (WriteInterruptReport(frame.data(), static_cast<std::uint32_t>(*size)) != 0) {
        return true;
    }
    m_notifier.ShowMessage("SendMessage: cannot write a report");
    error = kSendReportNotWritten;
    return false;
}

void CUSBHIDDriver::ShowPortError(std::uint32_t error) {
    m_notifier.Beep();
    m_notifier.ShowMessage(PortErrorText(error));
}

std::uint32_t CUSBHIDDriver::WriteInterruptReport(const std::uint8_t* bytes, std::uint32_t length) {
    if (!IsConnected()) {
        return 0;
    }
    const std::size_t reportLength = m_open.caps.outputReportLength;
    if (length >= reportLength || length > kMaxReportData) {
        m_notifier.ShowMessage("WriteInterruptReport: Report too large");
        return 0;
    }
    std::array<std::uint8_t, kReportBufferBytes> report{};
    std::copy_n(bytes, length, report.begin() + 1);
    if (!m_open.device) {
        return 0;
    }
    return static_cast<std::uint32_t>(m_open.device->WriteReport(report.data(), reportLength));
}

void CUSBHIDDriver::Trace(const char* format, std::uint32_t value) {
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    m_notifier.Trace(line);
}

void CUSBHIDDriver::ReadLoop() {
    m_platform.PrepareReceiveThread();
    m_notifier.Trace("ReadLoop starting outer loop\n");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threadStarted = true;
    }
    m_wake.notify_all();

    std::uint32_t lastNumber = 0;
    std::uint32_t goneNumber = 0;
    while (!m_stopThread.load()) {
        if (const COpenDevice open = OpenDeviceToRead(); open.device) {
            if (open.number == goneNumber) {
                // The device left under the thread; nothing more comes from it
                // until it is closed and found again.
                m_notifier.Trace("ReadLoop: creating file failed\n");
            } else {
                if (open.number != m_ringConnection.load(std::memory_order_relaxed)) {
                    // ReadBytes stays away from the ring until the new number
                    // is published, so the ring is the thread's alone here.
                    m_ring.Reset();
                    m_ringConnection.store(open.number, std::memory_order_release);
                }
                lastNumber = open.number;
                m_notifier.Trace("ReadLoop: starting inner loop\n");
                if (ServeDevice(open) == EServeEnd::Gone) {
                    goneNumber = open.number;
                    m_deviceGone.Call(open.number);
                }
            }
        }
        PauseWhileIdle(lastNumber);
    }
}

CUSBHIDDriver::COpenDevice CUSBHIDDriver::OpenDeviceToRead() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return IsConnected() ? m_open : COpenDevice{};
}

CUSBHIDDriver::EServeEnd CUSBHIDDriver::ServeDevice(const COpenDevice& open) {
    std::array<std::uint8_t, kReportBufferBytes> report{};
    const CHidDevice::CReadWords words = open.device->ReadWords();
    while (IsConnected()) {
        report[0] = 0;
        std::size_t length = 0;
        m_notifier.Trace(std::string("ReadLoop: ") + words.wait + "\n");
        const CHidDevice::EReadResult result =
            open.device->ReadReport(report.data(), open.caps.inputReportLength, length);
        if (result == CHidDevice::EReadResult::Woken) {
            // Only closing the device wakes a read, so a woken device is no
            // longer the open one even if another was opened since. That is
            // how every connection ends, shutdown included: no error.
            m_notifier.Trace("ReadLoop: woken to let the device go\n");
            return EServeEnd::Closed;
        }
        if (result == CHidDevice::EReadResult::Gone) {
            m_notifier.Trace(std::string("ReadLoop: ") + words.read +
                             " says the device is gone: " + open.device->LastReadError() + "\n");
            return EServeEnd::Gone;
        }
        m_notifier.Trace(std::string("ReadLoop: ") + words.read + " gave " +
                         std::to_string(length) + " bytes\n");
        if (length == 0) {
            m_notifier.Trace("ReadLoop: zero length packet received\n");
        } else if (!PutIntoRing(report.data() + 1, length - 1, open.number)) {
            return EServeEnd::Closed;
        }
    }
    return EServeEnd::Closed;
}

bool CUSBHIDDriver::PutIntoRing(const std::uint8_t* bytes, std::size_t count,
                                std::uint32_t number) {
    std::size_t stored = m_ring.Put(bytes, count);
    while (stored < count) {
        // The ring is full. The rest of the report waits here rather than
        // being lost, and so does the device's next report.
        m_dataReady.Call();
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto serving = [&] { return IsConnected() && m_open.number == number; };
        m_wake.wait(lock, [&] { return !m_ring.IsFull() || !serving(); });
        if (!serving()) {
            return false;
        }
        lock.unlock();
        stored += m_ring.Put(bytes + stored, count - stored);
    }
    if (count > 0) {
        m_dataReady.Call();
    }
    return true;
}

void CUSBHIDDriver::PauseWhileIdle(std::uint32_t lastNumber) {
    // A device opened since the thread last read ends the pause at once.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, kIdlePause, [&] {
        return m_stopThread.load() || (IsConnected() && m_open.number != lastNumber);
    });
}

}  // namespace tarvik
