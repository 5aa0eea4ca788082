#include "sim/replay_hid_platform.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "sim/bus_hid_device.h"
#include "sim/request_text.h"

namespace tarvik::sim {

using capture::CCaptureEvent;
using EKind = CCaptureEvent::EKind;

// Input reports of one stay that the host has not read yet, data bytes only.
// The host keeps them for the handles opened during that stay, also once the
// device has left the bus.
using CUnreadReports = std::deque<std::vector<std::uint8_t>>;

// One stay of the recorded device on the bus.
struct CReplayStay {
    std::uint32_t number = 0;
    std::string path;
    int vendorId = 0;
    int productId = 0;
    std::shared_ptr<CUnreadReports> unread;  // guarded by the bus's lock
};

// The recording being played and the host's view of the bus, shared by the
// platform and every device it opened.
class CReplayBus {
public:
    CReplayBus(std::vector<CCaptureEvent> events, CReplayHidPlatform::EndListener ended);

    // The device's current stay on the bus; none while it is off.
    std::optional<CReplayStay> Attachment();
    std::vector<DeviceNotice> TakeNotices();

    // For a device opened during `stay`; `woken` is that device's own wake
    // flag, guarded by the bus's lock.
    CHidDevice::EReadResult ReadReport(const CReplayStay& stay, bool& woken, std::uint8_t* buffer,
                                       std::size_t capacity, std::size_t& length);
    std::size_t WriteReport(std::uint32_t stay, const std::uint8_t* report, std::size_t length);
    void WakeRead(bool& woken);

private:
    // With the lock held.
    bool AtKind(EKind kind) const {
        return m_next < m_events.size() && m_events[m_next].kind == kind;
    }
    // Takes the Attach at m_next as the device's new stay on the bus.
    void BeginStay();
    void LeaveBus();
    // Queues the input reports up to the next request; where a stay ends
    // before it and everything of the stay has been read, the device leaves
    // and comes back as the next stay.
    void PlayToNextRequest();
    std::string Refusal(const std::vector<std::uint8_t>& sent) const;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::vector<CCaptureEvent> m_events;
    const CReplayHidPlatform::EndListener m_ended;
    std::size_t m_next = 0;        // the next event to play
    std::uint32_t m_requests = 0;  // requests written since the start
    bool m_attached = false;
    CReplayStay m_stay;  // the current stay, or the last one while off the bus
    std::vector<DeviceNotice> m_notices;
};

CReplayBus::CReplayBus(std::vector<CCaptureEvent> events, CReplayHidPlatform::EndListener ended)
    : m_events(std::move(events)), m_ended(std::move(ended)) {
    // The device is on the bus from the start: no arrival is told.
    BeginStay();
    m_notices.clear();
    PlayToNextRequest();
}

std::optional<CReplayStay> CReplayBus::Attachment() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_attached ? std::optional<CReplayStay>(m_stay) : std::nullopt;
}

std::vector<DeviceNotice> CReplayBus::TakeNotices() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_notices, {});
}

CHidDevice::EReadResult CReplayBus::ReadReport(const CReplayStay& stay, bool& woken,
                                               std::uint8_t* buffer, std::size_t capacity,
                                               std::size_t& length) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // A report already sent is handed over before a wake is honoured, as
        // the kernel does: a device that answers and then leaves is heard out.
        if (!stay.unread->empty()) {
            const std::vector<std::uint8_t>& data = stay.unread->front();
            // Report ID 0, then the data bytes as recorded.
            length = std::min(capacity, data.size() + 1);
            if (length > 0) {
                buffer[0] = 0;
                std::copy_n(data.begin(), length - 1, buffer + 1);
            }
            stay.unread->pop_front();
            return CHidDevice::EReadResult::Report;
        }
        if (m_attached && stay.number == m_stay.number && AtKind(EKind::Attach)) {
            // Heard out: the device restarts now. Leaving only once the host
            // comes back for more keeps its last report from meeting the
            // removal on the way.
            PlayToNextRequest();
        }
        if (woken) {
            woken = false;
            return CHidDevice::EReadResult::Woken;
        }
        if (!m_attached || stay.number != m_stay.number) {
            return CHidDevice::EReadResult::Gone;
        }
        m_changed.wait(lock);
    }
}

std::size_t CReplayBus::WriteReport(std::uint32_t stay, const std::uint8_t* report,
                                    std::size_t length) {
    std::string refusal;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_attached || stay != m_stay.number || length == 0) {
            return 0;
        }
        ++m_requests;
        // The report ID is not part of what the capture recorded.
        const std::vector<std::uint8_t> sent(report + 1, report + length);
        if (AtKind(EKind::Output) && m_events[m_next].data == sent) {
            ++m_next;
            PlayToNextRequest();
            m_changed.notify_all();
            return length;
        }
        // Gone for good: a device off the bus takes no requests, and only a
        // matching one plays on to a later stay.
        refusal = Refusal(sent);
        LeaveBus();
    }
    if (m_ended) {
        m_ended(refusal);
    }
    return 0;
}

void CReplayBus::WakeRead(bool& woken) {
    std::lock_guard<std::mutex> lock(m_mutex);
    woken = true;
    m_changed.notify_all();
}

void CReplayBus::BeginStay() {
    const CCaptureEvent& attach = m_events[m_next++];
    const std::uint32_t number = m_stay.number + 1;
    m_stay = CReplayStay{number, "replay://wardpost/" + std::to_string(number), attach.vendorId,
                         attach.productId, std::make_shared<CUnreadReports>()};
    m_attached = true;
    m_notices.push_back({EDeviceNotice::Arrival, m_stay.path, 0});
    m_changed.notify_all();
}

void CReplayBus::LeaveBus() {
    m_attached = false;
    m_notices.push_back({EDeviceNotice::Removal, m_stay.path, 0});
    m_changed.notify_all();
}

void CReplayBus::PlayToNextRequest() {
    for (;;) {
        for (; AtKind(EKind::Input); ++m_next) {
            m_stay.unread->push_back(m_events[m_next].data);
        }
        m_changed.notify_all();
        if (!AtKind(EKind::Attach) || !m_stay.unread->empty()) {
            return;
        }
        LeaveBus();
        BeginStay();
    }
}

std::string CReplayBus::Refusal(const std::vector<std::uint8_t>& sent) const {
    const std::string request = "Replay: request " + std::to_string(m_requests);
    std::string sentText = RequestText(sent);
    if (m_next == m_events.size()) {
        return request + " goes beyond the end of the recording: sent \"" + sentText + "\"";
    }
    if (!AtKind(EKind::Output)) {
        return request + " differs from the recording: sent \"" + sentText +
               "\", recorded the device leaving and coming back first";
    }
    const std::vector<std::uint8_t>& recorded = m_events[m_next].data;
    std::string recordedText = RequestText(recorded);
    if (sentText == recordedText) {
        sentText = ReportHex(sent);
        recordedText = ReportHex(recorded);
    }
    return request + " differs from the recording: sent \"" + sentText + "\", recorded \"" +
           recordedText + "\"";
}

std::unique_ptr<CReplayHidPlatform> CReplayHidPlatform::Create(
    std::vector<capture::CCaptureEvent> events, EndListener ended, std::string& error) {
    if (events.empty()) {
        error = "No device in it: expected the device's descriptors first.";
        return nullptr;
    }
    if (events.front().kind != EKind::Attach) {
        error = "Reports come before the device's descriptors.";
        return nullptr;
    }
    return std::unique_ptr<CReplayHidPlatform>(
        new CReplayHidPlatform(std::make_shared<CReplayBus>(std::move(events), std::move(ended))));
}

CReplayHidPlatform::CReplayHidPlatform(std::shared_ptr<CReplayBus> bus) : m_bus(std::move(bus)) {}

CReplayHidPlatform::~CReplayHidPlatform() = default;

std::vector<HidDeviceInfo> CReplayHidPlatform::EnumerateDevices() {
    const std::optional<CReplayStay> stay = m_bus->Attachment();
    if (!stay) {
        return {};
    }
    return {{stay->path, stay->vendorId, stay->productId}};
}

std::unique_ptr<CHidDevice> CReplayHidPlatform::OpenDevice(const std::string& path,
                                                           std::string& error) {
    std::optional<CReplayStay> stay = m_bus->Attachment();
    if (!stay || path != stay->path) {
        error = "No device at " + path + ".";
        return nullptr;
    }
    return std::make_unique<CBusHidDevice<CReplayBus, CReplayStay>>(
        m_bus, std::move(*stay), CReplayHidPlatform::kReportLength,
        CHidDevice::CReadWords{"waiting for the recording's next input report", "the replay"});
}

std::vector<DeviceNotice> CReplayHidPlatform::TakeNotices() {
    return m_bus->TakeNotices();
}

}  // namespace tarvik::sim
