/*
 * Puts the reports of every device opened through CCapturingPlatform into a capture while one is
 * being written. The platform wraps each opened device in a CCapturingDevice, which passes each
 * call on and sends written and read reports to one CCaptureTap shared by the platform and its
 * devices. The tap keeps the current writer, the open devices' IDs under numbered keys and the
 * last failure text, all behind one mutex. Starting a capture writes an attach for each device
 * open at that moment, and opening a device writes one for it. A writer that fails is dropped at
 * once and leaves its reason for TakeFailure.
 */
#include "capture/capturing_platform.h"

#include <chrono>
#include <map>
#include <mutex>
#include <utility>

namespace tarvik::capture {

// The capture being written, if any, and the devices open now: output comes
// from the window thread, input from the receive thread.
class CCaptureTap {
public:
    struct CDeviceIds {
        int vendorId;
        int productId;
    };

    // Clears the previous failure text even when `writer` is null. m_writer is checked again on
    // each pass because StopOnFailure may drop a writer that failed on an earlier attach.
    void Start(std::unique_ptr<CCaptureWriter> writer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writer = std::move(writer);
        m_failure.clear();
        for (const auto& [number, ids] : m_openDevices) {
            if (m_writer) {
                m_writer->Attach(ids.vendorId, ids.productId, CaptureTimeNow());
                StopOnFailure();
            }
        }
    }

    void Stop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writer.reset();
    }

    bool Capturing() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writer != nullptr;
    }

    std::string TakeFailure() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Leaves the text empty, so each failure is handed out once.
        return std::exchange(m_failure, std::string());
    }

    // A device opened: its number, for Output, Input and Closed.
    int Opened(CDeviceIds ids) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Numbers grow by one per open and are not reused after Closed.
        const int number = m_nextDevice++;
        m_openDevices[number] = ids;
        if (m_writer) {
            m_writer->Attach(ids.vendorId, ids.productId, CaptureTimeNow());
            StopOnFailure();
        }
        return number;
    }

    void Closed(int number) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openDevices.erase(number);
    }

    // Writes the report with `device` and records it when the device took
    // it. The device may answer before its write returns: the lock, held
    // across the write, keeps that answer's input after the report.
    std::size_t Output(CHidDevice& device, const std::uint8_t* report, std::size_t length) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::size_t written = device.WriteReport(report, length);
        // Records only a write that returned non-zero, and it records the whole `length` given
        // rather than the count written.
        if (m_writer && written != 0) {
            m_writer->Output(report, length, CaptureTimeNow());
            StopOnFailure();
        }
        return written;
    }

    void Input(const std::uint8_t* report, std::size_t length) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_writer) {
            m_writer->Input(report, length, CaptureTimeNow());
            StopOnFailure();
        }
    }

    void OnFailure(std::function<void()> notice) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failureNotice = std::move(notice);
    }

private:
    // Runs with m_mutex held. The failure text is kept and the writer dropped, so later reports
    // skip the capture. The notice also runs with the mutex still held, so it must not call back
    // into the tap, TakeFailure included.
    void StopOnFailure() {
        if (std::string why; m_writer->Failed(why)) {
            m_failure = why;
            m_writer.reset();
            if (m_failureNotice) {
                m_failureNotice();
            }
        }
    }

    mutable std::mutex m_mutex;
    std::unique_ptr<CCaptureWriter> m_writer;
    std::string m_failure;
    std::function<void()> m_failureNotice;
    std::map<int, CDeviceIds> m_openDevices;
    int m_nextDevice = 0;
};

namespace {

// An open device whose reports go to the tap as well.
class CCapturingDevice : public CHidDevice {
public:
    CCapturingDevice(std::unique_ptr<CHidDevice> device, std::shared_ptr<CCaptureTap> tap,
                     CCaptureTap::CDeviceIds ids)
        : m_device(std::move(device)), m_tap(std::move(tap)), m_number(m_tap->Opened(ids)) {}
    // Removes the device from the tap's open list, so a capture started later writes no attach for
    // it.
    ~CCapturingDevice() override { m_tap->Closed(m_number); }

    HidCapabilities Capabilities() const override { return m_device->Capabilities(); }
    std::size_t WriteReport(const std::uint8_t* report, std::size_t length) override {
        return m_tap->Output(*m_device, report, length);
    }
    EReadResult ReadReport(std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& length) override {
        const EReadResult result = m_device->ReadReport(buffer, capacity, length);
        // Only a read that returned a report is recorded, with the length that read gave.
        if (result == EReadResult::Report) {
            m_tap->Input(buffer, length);
        }
        return result;
    }
    void WakeRead() override { m_device->WakeRead(); }
    std::string LastReadError() const override { return m_device->LastReadError(); }
    CReadWords ReadWords() const override { return m_device->ReadWords(); }

private:
    std::unique_ptr<CHidDevice> m_device;
    std::shared_ptr<CCaptureTap> m_tap;
    int m_number;
};

}  // namespace

CaptureTime CaptureTimeNow() {
    // e.g. 1.5 seconds after 1970 gives 1500000.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

CCapturingPlatform::CCapturingPlatform(std::unique_ptr<CHidPlatform> platform)
    : m_platform(std::move(platform)), m_tap(std::make_shared<CCaptureTap>()) {}

CCapturingPlatform::~CCapturingPlatform() = default;

void CCapturingPlatform::StartCapture(std::unique_ptr<CCaptureWriter> writer) {
    m_tap->Start(std::move(writer));
}

void CCapturingPlatform::StopCapture() {
    m_tap->Stop();
}

bool CCapturingPlatform::Capturing() const {
    return m_tap->Capturing();
}

std::string CCapturingPlatform::TakeFailure() {
    return m_tap->TakeFailure();
}

void CCapturingPlatform::OnFailure(std::function<void()> notice) {
    m_tap->OnFailure(std::move(notice));
}

std::vector<HidDeviceInfo> CCapturingPlatform::EnumerateDevices() {
    std::vector<HidDeviceInfo> devices = m_platform->EnumerateDevices();
    m_enumerated.clear();
    for (const HidDeviceInfo& device : devices) {
        m_enumerated[device.path] = device;
    }
    return devices;
}

std::unique_ptr<CHidDevice> CCapturingPlatform::OpenDevice(const std::string& path,
                                                           std::string& error) {
    std::unique_ptr<CHidDevice> device = m_platform->OpenDevice(path, error);
    if (!device) {
        return nullptr;
    }
    // The IDs come from the last EnumerateDevices. A path opened without having been enumerated
    // gets vendor and product 0.
    const auto known = m_enumerated.find(path);
    const CCaptureTap::CDeviceIds ids =
        known != m_enumerated.end()
            ? CCaptureTap::CDeviceIds{known->second.vendorId, known->second.productId}
            : CCaptureTap::CDeviceIds{0, 0};
    return std::make_unique<CCapturingDevice>(std::move(device), m_tap, ids);
}

std::unique_ptr<CCapturingPlatform> CapturingPlatformOf(std::unique_ptr<CHidPlatform> platform) {
    if (auto* capturing = dynamic_cast<CCapturingPlatform*>(platform.get())) {
        // release comes before rewrapping; without it, two unique_ptrs would own and delete the
        // same object.
        platform.release();
        return std::unique_ptr<CCapturingPlatform>(capturing);
    }
    return std::make_unique<CCapturingPlatform>(std::move(platform));
}

}  // namespace tarvik::capture
