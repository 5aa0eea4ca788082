// The receive ring between the receive thread and a reader, under load. Built
// on its own so that CI can run it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "usb/usb_hid_driver.h"

namespace tarvik::test {
namespace {

constexpr std::size_t kStreamBytes = 3'000'000;
constexpr std::size_t kReportLength = 65;

// The byte stream the device sends, the same for every run and for both ends.
class CStream {
public:
    std::uint8_t Next() { return static_cast<std::uint8_t>(m_random() >> 24); }

private:
    std::mt19937 m_random{20240120};
};

// Sends the stream in input reports of random length (empty ones and ones
// with only a report ID among them), then waits to be woken.
class CStreamingDevice : public CHidDevice {
public:
    HidCapabilities Capabilities() const override { return {kReportLength, kReportLength}; }

    std::size_t WriteReport(const std::uint8_t* /*report*/, std::size_t length) override {
        return length;
    }

    EReadResult ReadReport(std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& length) override {
        if (m_sent < kStreamBytes) {
            length = std::uniform_int_distribution<std::size_t>(0, capacity)(m_lengths);
            buffer[0] = 0;
            for (std::size_t i = 1; i < length; ++i) {
                buffer[i] = m_sent < kStreamBytes ? m_stream.Next() : 0;
                m_sent += m_sent < kStreamBytes ? 1 : 0;
            }
            return EReadResult::Report;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_woken; });
        m_woken = false;
        m_waiting = false;
        return EReadResult::Woken;
    }

    void WakeRead() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
        m_changed.notify_all();
    }

    // It never leaves; only a wake ends its reads without a report.
    std::string LastReadError() const override { return "woken"; }

    // True once every byte was sent and handed on: the reader waits again.
    bool AllHandedOn() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }

private:
    CStream m_stream;
    std::mt19937 m_lengths{7};
    std::size_t m_sent = 0;  // the receive thread's alone
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting = false;
    bool m_woken = false;
};

class CStreamingPlatform : public CHidPlatform {
public:
    explicit CStreamingPlatform(std::shared_ptr<CStreamingDevice> device)
        : m_device(std::move(device)) {}

    std::vector<HidDeviceInfo> EnumerateDevices() override { return {{"stream", 1, 2}}; }
    std::unique_ptr<CHidDevice> OpenDevice(const std::string& /*path*/,
                                           std::string& /*error*/) override {
        return std::make_unique<CSharedDevice>(m_device);
    }
    int NoticeDescriptor() const override { return -1; }
    std::vector<DeviceNotice> TakeNotices() override { return {}; }

private:
    // Lets the test look at the device the driver owns.
    class CSharedDevice : public CHidDevice {
    public:
        explicit CSharedDevice(std::shared_ptr<CStreamingDevice> device)
            : m_device(std::move(device)) {}
        HidCapabilities Capabilities() const override { return m_device->Capabilities(); }
        std::size_t WriteReport(const std::uint8_t* report, std::size_t length) override {
            return m_device->WriteReport(report, length);
        }
        EReadResult ReadReport(std::uint8_t* buffer, std::size_t capacity,
                               std::size_t& length) override {
            return m_device->ReadReport(buffer, capacity, length);
        }
        void WakeRead() override { m_device->WakeRead(); }
        std::string LastReadError() const override { return m_device->LastReadError(); }

    private:
        std::shared_ptr<CStreamingDevice> m_device;
    };

    std::shared_ptr<CStreamingDevice> m_device;
};

// Traces come by the hundred thousand; only their number is kept.
class CCountingNotifier : public CTransportNotifier {
public:
    void ShowMessage(const std::string& /*text*/) override { ++messages; }
    void Beep() override {}
    void Trace(const std::string& /*line*/) override { ++traces; }

    std::atomic<int> messages{0};
    std::atomic<std::uint64_t> traces{0};
};

TEST(RingStressTest, EveryByteArrivesInOrder) {
    const auto device = std::make_shared<CStreamingDevice>();
    CStreamingPlatform platform(device);
    CCountingNotifier notifier;
    std::atomic<std::uint64_t> dataReadyCalls{0};
    CUSBHIDDriver driver(platform, notifier);
    driver.SetDataReadyNotifier([&] { ++dataReadyCalls; });
    driver.Initialize();
    ASSERT_TRUE(driver.OpenDevice(1, 2));

    CStream expected;
    std::mt19937 random{99};
    std::vector<std::uint8_t> buffer(4096);
    std::size_t received = 0;
    std::size_t mismatches = 0;
    bool drained = false;
    while (!drained) {
        // Now and then the reader lags, so the ring fills up and the receive
        // thread has to wait for room.
        if (random() % 64 == 0) {
            for (int i = 0; i < 200; ++i) {
                std::this_thread::yield();
            }
        }
        // Once the device waits again, everything sent is in the ring.
        const bool last = device->AllHandedOn();
        const std::size_t capacity =
            std::uniform_int_distribution<std::size_t>(1, buffer.size())(random);
        const std::size_t count = driver.ReadBytes(buffer.data(), capacity);
        for (std::size_t i = 0; i < count; ++i, ++received) {
            // Report padding after the end of the stream reads as zero.
            const std::uint8_t want = received < kStreamBytes ? expected.Next() : 0;
            if (buffer[i] != want) {
                ++mismatches;
            }
        }
        drained = last && count < capacity;
    }

    EXPECT_GE(received, kStreamBytes);
    EXPECT_LT(received, kStreamBytes + kReportLength);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(dataReadyCalls.load(), 0u);
    EXPECT_EQ(notifier.messages.load(), 0);
}

}  // namespace
}  // namespace tarvik::test
