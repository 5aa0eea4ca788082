/*
 * Implements the scripted HID platform. All per-interface state, queued notices, the opened paths
 * and the enumeration count live in one CShared, held through a shared_ptr by both the platform
 * and every device it opens, so a device can outlive the platform. The test-side methods change
 * that state and queue notices, and the platform-side methods are what the driver calls. Each
 * change that a waiter depends on signals the single condition variable, so blocked reads and the
 * WaitUntil helpers re-check their conditions under the same mutex. A per-interface plug counter
 * lets a re-plug invalidate handles opened before it.
 */
#include "fake_hid_platform.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace tarvik::test {

namespace {

// Long enough for any machine to get there; only a hang reaches it.
constexpr auto kPatience = std::chrono::seconds(10);

}  // namespace

// The state of one path. An entry is never removed, only marked unplugged, so Find keeps working
// after Unplug and plugging the same path again reuses it.
struct CFakeInterface {
    HidDeviceInfo info;
    HidCapabilities caps;
    bool plugged = true;
    // A handle stores this value at open; if it has changed since, the interface was plugged in
    // again and the handle reads Gone.
    std::uint32_t plugging = 0;  // counts the times it was plugged in
    std::string openError;
    bool writesFail = false;
    std::deque<Bytes> reports;
    std::vector<Bytes> writes;
    // Raised by each CFakeHidDevice constructor and lowered by its destructor; WaitUntilClosed
    // waits for zero.
    int openHandles = 0;
    // The number of ReadReport calls blocked right now; WaitUntilReading needs it above zero.
    int waitingReads = 0;
};

// Every member is only touched with `mutex` held, including by devices on the driver's receive
// thread.
struct CFakeHidPlatform::CShared {
    // Throws std::invalid_argument for a path never plugged in. The caller must hold the mutex,
    // and the returned reference stays valid because list nodes never move.
    CFakeInterface& Find(const std::string& path) {
        const auto found =
            std::find_if(interfaces.begin(), interfaces.end(),
                         [&](const CFakeInterface& i) { return i.info.path == path; });
        if (found == interfaces.end()) {
            throw std::invalid_argument("no interface " + path);
        }
        return *found;
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    // A list, so an interface stays where it is while others are plugged in.
    std::list<CFakeInterface> interfaces;
    // Queued by Plug, Unplug and GrantAccess and handed out, then emptied, by TakeNotices.
    std::vector<DeviceNotice> notices;
    std::vector<std::string> opened;
    int enumerations = 0;
};

namespace {

// A handle to one interface. Capabilities and the plug counter are copied at open, so a later
// re-plug with other capabilities does not change an open handle.
class CFakeHidDevice : public CHidDevice {
public:
    // OpenDevice releases the mutex before constructing this, since the constructor takes the same
    // non-recursive mutex.
    CFakeHidDevice(std::shared_ptr<CFakeHidPlatform::CShared> shared, std::string path)
        : m_shared(std::move(shared)), m_path(std::move(path)) {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        CFakeInterface& device = m_shared->Find(m_path);
        m_caps = device.caps;
        m_plugging = device.plugging;
        ++device.openHandles;
    }

    // Signals on close so that WaitUntilClosed can return. The shared_ptr keeps CShared alive even
    // if the platform was destroyed first.
    ~CFakeHidDevice() override {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        --m_shared->Find(m_path).openHandles;
        m_shared->changed.notify_all();
    }

    HidCapabilities Capabilities() const override { return m_caps; }

    // Returns 0 when writes were set to fail or the interface is gone; otherwise it keeps a copy
    // of the report and claims the full length written.
    std::size_t WriteReport(const std::uint8_t* report, std::size_t length) override {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        CFakeInterface& device = m_shared->Find(m_path);
        if (device.writesFail || IsGone(device)) {
            return 0;
        }
        device.writes.emplace_back(report, report + length);
        m_shared->changed.notify_all();
        return length;
    }

    // Counts itself as waiting and signals before blocking, so WaitUntilReading can see it. A wake
    // takes priority over a gone interface, which takes priority over a queued report. A report
    // longer than the buffer is cut: a 65-byte report read into 10 bytes yields length 10, and the
    // other 55 bytes are lost.
    EReadResult ReadReport(std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& length) override {
        std::unique_lock<std::mutex> lock(m_shared->mutex);
        CFakeInterface& device = m_shared->Find(m_path);
        ++device.waitingReads;
        m_shared->changed.notify_all();
        m_shared->changed.wait(
            lock, [&] { return m_woken || IsGone(device) || !device.reports.empty(); });
        --device.waitingReads;
        if (m_woken) {
            // Clearing the flag makes one WakeRead end exactly one read.
            m_woken = false;
            m_lastError = CFakeHidPlatform::kReadWoken;
            return EReadResult::Woken;
        }
        if (IsGone(device)) {
            m_lastError = CFakeHidPlatform::kDeviceGone;
            return EReadResult::Gone;
        }
        const Bytes report = std::move(device.reports.front());
        device.reports.pop_front();
        length = std::min(report.size(), capacity);
        std::copy_n(report.begin(), length, buffer);
        return EReadResult::Report;
    }

    // If no read is waiting, the flag stays set and the next ReadReport returns Woken without
    // blocking.
    void WakeRead() override {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_woken = true;
        m_shared->changed.notify_all();
    }

    std::string LastReadError() const override { return m_lastError; }

private:
    // Gone means unplugged, or plugged in again since this handle opened. Example: a handle opened
    // at plugging 1 sees 2 after an Unplug and a Plug, so it is gone even though the interface is
    // plugged.
    bool IsGone(const CFakeInterface& device) const {
        return !device.plugged || device.plugging != m_plugging;
    }

    std::shared_ptr<CFakeHidPlatform::CShared> m_shared;
    const std::string m_path;
    HidCapabilities m_caps;
    std::uint32_t m_plugging = 0;
    bool m_woken = false;     // guarded by the shared mutex
    std::string m_lastError;  // the reader's own
};

}  // namespace

CFakeHidPlatform::CFakeHidPlatform() : m_shared(std::make_shared<CShared>()) {}

CFakeHidPlatform::~CFakeHidPlatform() = default;

// A known path keeps its writes, open error and write failure and gets new info, capabilities and
// an empty report queue; a new path goes last in the list, which is the enumeration order. Either
// way it queues an arrival notice with code 0.
void CFakeHidPlatform::Plug(const HidDeviceInfo& info, HidCapabilities caps) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    auto& interfaces = m_shared->interfaces;
    auto found = std::find_if(interfaces.begin(), interfaces.end(),
                              [&](const CFakeInterface& i) { return i.info.path == info.path; });
    if (found == interfaces.end()) {
        found = interfaces.insert(interfaces.end(), CFakeInterface{});
    }
    found->info = info;
    found->caps = caps;
    found->plugged = true;
    ++found->plugging;
    found->reports.clear();
    m_shared->notices.push_back({EDeviceNotice::Arrival, info.path, 0});
    m_shared->changed.notify_all();
}

// Throws for an unknown path. Signalling wakes blocked reads so that they return Gone.
void CFakeHidPlatform::Unplug(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    CFakeInterface& device = m_shared->Find(path);
    device.plugged = false;
    device.reports.clear();
    m_shared->notices.push_back({EDeviceNotice::Removal, path, 0});
    m_shared->changed.notify_all();
}

// Only records the error text; no notice is queued, matching a device the system lists but will
// not let the driver open.
void CFakeHidPlatform::RefuseOpening(const std::string& path, const std::string& error) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->Find(path).openError = error;
}

void CFakeHidPlatform::GrantAccess(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->Find(path).openError.clear();
    m_shared->notices.push_back({EDeviceNotice::Change, path, 0});
}

void CFakeHidPlatform::FailWrites(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->Find(path).writesFail = true;
}

// Signals so that a read already blocked on this interface picks the report up.
void CFakeHidPlatform::QueueInputReport(const std::string& path, Bytes report) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->Find(path).reports.push_back(std::move(report));
    m_shared->changed.notify_all();
}

std::vector<Bytes> CFakeHidPlatform::Writes(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->Find(path).writes;
}

std::vector<std::string> CFakeHidPlatform::OpenedPaths() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->opened;
}

int CFakeHidPlatform::Enumerations() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->enumerations;
}

// True only when a read is blocked and the queue is empty, meaning every report queued before was
// taken. It gives up with false after kPatience.
bool CFakeHidPlatform::WaitUntilReading(const std::string& path) {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    CFakeInterface& device = m_shared->Find(path);
    return m_shared->changed.wait_for(
        lock, kPatience, [&] { return device.waitingReads > 0 && device.reports.empty(); });
}

bool CFakeHidPlatform::WaitUntilClosed(const std::string& path) {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    CFakeInterface& device = m_shared->Find(path);
    return m_shared->changed.wait_for(lock, kPatience, [&] { return device.openHandles == 0; });
}

// Every call is counted, which is how tests detect whether a notice made the driver look;
// unplugged interfaces are left out, and the rest come in list order.
std::vector<HidDeviceInfo> CFakeHidPlatform::EnumerateDevices() {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    ++m_shared->enumerations;
    std::vector<HidDeviceInfo> present;
    for (const CFakeInterface& device : m_shared->interfaces) {
        if (device.plugged) {
            present.push_back(device.info);
        }
    }
    return present;
}

// An unplugged interface fails with "No such device", and a refused one with its refusal text;
// only successful opens are added to `opened`.
std::unique_ptr<CHidDevice> CFakeHidPlatform::OpenDevice(const std::string& path,
                                                         std::string& error) {
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        CFakeInterface& device = m_shared->Find(path);
        if (!device.plugged || !device.openError.empty()) {
            error = device.plugged ? device.openError : "No such device";
            return nullptr;
        }
        m_shared->opened.push_back(path);
    }
    return std::make_unique<CFakeHidDevice>(m_shared, path);
}

// Exchanging with an empty vector hands each notice out exactly once.
std::vector<DeviceNotice> CFakeHidPlatform::TakeNotices() {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return std::exchange(m_shared->notices, {});
}

}  // namespace tarvik::test
