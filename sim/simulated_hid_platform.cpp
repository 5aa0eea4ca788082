#include "sim/simulated_hid_platform.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "sim/bus_hid_device.h"

namespace tarvik::sim {

// Bytes the device sent during one stay on the bus that the host has not read
// yet. The host keeps them for the handles opened during that stay, also
// once the device has left the bus; a new stay starts with none.
using CUnreadBytes = std::deque<std::uint8_t>;

// One stay of the device on the bus: its number and what it sent.
struct CStay {
    std::uint32_t number = 0;
    std::shared_ptr<CUnreadBytes> unread;  // guarded by the bus's lock
};

// The device model and the host's view of the bus, shared by the platform and
// every device it opened. The model runs on the real steady clock: whoever
// takes the lock first catches its time up.
class CSimulatedUsbBus {
public:
    CSimulatedUsbBus(CWardpostProfile profile, CUsbTiming timing)
        : m_device(std::move(profile)), m_timing(timing), m_start(Clock::now()) {}

    // The device's current stay on the bus; none while it is off.
    std::optional<CStay> Attachment();
    std::vector<DeviceNotice> TakeNotices();
    void WithDevice(const std::function<void(CVirtualWardpost&)>& action);

    // For a device opened during `stay`; `woken` is that device's own wake
    // flag, guarded by the bus's lock.
    CHidDevice::EReadResult ReadReport(const CStay& stay, bool& woken, std::uint8_t* buffer,
                                       std::size_t capacity, std::size_t& length);
    std::size_t WriteReport(std::uint32_t attachment, const std::uint8_t* report,
                            std::size_t length);
    void WakeRead(bool& woken);

private:
    using Clock = std::chrono::steady_clock;

    // With the lock held.
    void CatchUp();
    void Observe();
    void FillReport(CUnreadBytes& unread, std::uint8_t* buffer, std::size_t capacity,
                    std::size_t& length);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    CVirtualWardpost m_device;
    const CUsbTiming m_timing;
    const Clock::time_point m_start;
    std::uint64_t m_elapsedMs = 0;  // how far the model's time has been moved on
    bool m_attached = true;
    // The current stay, or the last one while the device is off the bus.
    CStay m_stay{1, std::make_shared<CUnreadBytes>()};
    Clock::time_point m_nextReport;
    std::vector<DeviceNotice> m_notices;
};

namespace {

// The model's answers fall due by whole milliseconds: a read waiting for one
// looks again no sooner than this.
constexpr auto kLeastPollInterval = std::chrono::milliseconds(1);

}  // namespace

std::optional<CStay> CSimulatedUsbBus::Attachment() {
    std::lock_guard<std::mutex> lock(m_mutex);
    CatchUp();
    return m_attached ? std::optional<CStay>(m_stay) : std::nullopt;
}

std::vector<DeviceNotice> CSimulatedUsbBus::TakeNotices() {
    std::lock_guard<std::mutex> lock(m_mutex);
    CatchUp();
    return std::exchange(m_notices, {});
}

void CSimulatedUsbBus::WithDevice(const std::function<void(CVirtualWardpost&)>& action) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CatchUp();
    action(m_device);
    Observe();
    m_changed.notify_all();
}

CHidDevice::EReadResult CSimulatedUsbBus::ReadReport(const CStay& stay, bool& woken,
                                                     std::uint8_t* buffer, std::size_t capacity,
                                                     std::size_t& length) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        CatchUp();
        const Clock::time_point now = Clock::now();
        // A report already sent is handed over before a wake is honoured, as
        // the kernel does: a device that answers and then leaves is heard out.
        if (!stay.unread->empty()) {
            if (now >= m_nextReport) {
                FillReport(*stay.unread, buffer, capacity, length);
                m_nextReport = now + m_timing.frameInterval;
                return CHidDevice::EReadResult::Report;
            }
            m_changed.wait_until(lock, m_nextReport);
            continue;
        }
        if (woken) {
            woken = false;
            return CHidDevice::EReadResult::Woken;
        }
        if (stay.number != m_stay.number || !m_attached) {
            return CHidDevice::EReadResult::Gone;
        }
        // Nothing to hand over: sleep until the device has something due by
        // itself, or a request, a wake or a change of the device comes.
        if (const auto next = m_device.NextChangeMs()) {
            m_changed.wait_until(lock, std::max(m_start + std::chrono::milliseconds(*next),
                                                now + kLeastPollInterval));
        } else {
            m_changed.wait(lock);
        }
    }
}

std::size_t CSimulatedUsbBus::WriteReport(std::uint32_t attachment, const std::uint8_t* report,
                                          std::size_t length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CatchUp();
    if (!m_attached || attachment != m_stay.number || length == 0) {
        return 0;
    }
    // The frame follows the report ID; the device ignores the padding.
    m_device.HandleRequest(report + 1, length - 1);
    Observe();
    // The answer may be due later: a waiting reader learns when.
    m_changed.notify_all();
    return length;
}

void CSimulatedUsbBus::WakeRead(bool& woken) {
    std::lock_guard<std::mutex> lock(m_mutex);
    woken = true;
    m_changed.notify_all();
}

void CSimulatedUsbBus::CatchUp() {
    const auto elapsed = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count());
    // A millisecond at a time, so that a restart shorter than the gap still
    // shows as a removal and an arrival.
    while (m_elapsedMs < elapsed) {
        m_device.AdvanceTime(1);
        ++m_elapsedMs;
        Observe();
    }
    Observe();
}

void CSimulatedUsbBus::Observe() {
    if (m_device.IsAttached() != m_attached) {
        m_attached = !m_attached;
        if (m_attached) {
            // What the last stay sent stays with the handles opened then.
            m_stay = CStay{m_stay.number + 1, std::make_shared<CUnreadBytes>()};
        }
        m_notices.push_back({m_attached ? EDeviceNotice::Arrival : EDeviceNotice::Removal,
                             CSimulatedHidPlatform::kDevicePath, 0});
        m_changed.notify_all();
    }
    if (m_attached) {
        const std::vector<std::uint8_t> due = m_device.TakeDueBytes();
        if (!due.empty()) {
            m_stay.unread->insert(m_stay.unread->end(), due.begin(), due.end());
            m_changed.notify_all();
        }
    }
}

void CSimulatedUsbBus::FillReport(CUnreadBytes& unread, std::uint8_t* buffer, std::size_t capacity,
                                  std::size_t& length) {
    // Report ID 0, then data bytes, zero bytes after the last one.
    length = std::min(capacity, CSimulatedHidPlatform::kReportLength);
    std::fill_n(buffer, length, std::uint8_t{0});
    for (std::size_t i = 1; i < length && !unread.empty(); ++i) {
        buffer[i] = unread.front();
        unread.pop_front();
    }
}

CSimulatedHidPlatform::CSimulatedHidPlatform(CWardpostProfile profile, int vendorId,
                                             CUsbTiming timing)
    : m_bus(std::make_shared<CSimulatedUsbBus>(std::move(profile), timing)), m_vendorId(vendorId) {}

CSimulatedHidPlatform::~CSimulatedHidPlatform() = default;

std::vector<HidDeviceInfo> CSimulatedHidPlatform::EnumerateDevices() {
    if (!m_bus->Attachment()) {
        return {};
    }
    return {{kDevicePath, m_vendorId, kProductId}};
}

std::unique_ptr<CHidDevice> CSimulatedHidPlatform::OpenDevice(const std::string& path,
                                                              std::string& error) {
    std::optional<CStay> stay = m_bus->Attachment();
    if (path != kDevicePath || !stay) {
        error = "No device at " + path + ".";
        return nullptr;
    }
    return std::make_unique<CBusHidDevice<CSimulatedUsbBus, CStay>>(
        m_bus, std::move(*stay), CSimulatedHidPlatform::kReportLength,
        CHidDevice::CReadWords{"waiting for the simulated bus's next frame", "the simulated bus"});
}

std::vector<DeviceNotice> CSimulatedHidPlatform::TakeNotices() {
    return m_bus->TakeNotices();
}

void CSimulatedHidPlatform::WithDevice(const std::function<void(CVirtualWardpost&)>& action) {
    m_bus->WithDevice(action);
}

}  // namespace tarvik::sim
