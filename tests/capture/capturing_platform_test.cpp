#include "capture/capturing_platform.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "capture_files.h"
#include "sim/simulated_hid_platform.h"

namespace tarvik::test {
namespace {

using capture::CCaptureEvent;
using capture::CCapturingPlatform;
using sim::CSimulatedHidPlatform;
using EKind = CCaptureEvent::EKind;
using EReadResult = CHidDevice::EReadResult;
using Bytes = std::vector<std::uint8_t>;

constexpr int kVendorId = 0x1209;
constexpr std::uint8_t kSerialRead = 18;  // SR

// The request frame for a message id without payload, as a 65-byte report.
Bytes RequestReport(std::uint8_t messageId) {
    Bytes report(CSimulatedHidPlatform::kReportLength, 0);
    report[1] = 0x01;
    report[3] = messageId;
    report[4] = 0x03;
    report[5] = static_cast<std::uint8_t>(messageId ^ 0x03);
    return report;
}

// Kind, IDs and data of each event: the times are the system clock's.
std::vector<std::string> Summary(const std::vector<CCaptureEvent>& events) {
    std::vector<std::string> lines;
    for (const CCaptureEvent& event : events) {
        switch (event.kind) {
            case EKind::Attach:
                lines.push_back("attach " + std::to_string(event.vendorId) + ":" +
                                std::to_string(event.productId));
                break;
            case EKind::Output:
            case EKind::Input:
                std::string line = event.kind == EKind::Output ? "out" : "in";
                for (std::uint8_t byte : event.data) {
                    line += " " + std::to_string(byte);
                }
                lines.push_back(line);
                break;
        }
    }
    return lines;
}

std::string Reported(const std::string& kind, const Bytes& report) {
    std::string line = kind;
    for (std::size_t i = 1; i < report.size(); ++i) {
        line += " " + std::to_string(report[i]);
    }
    return line;
}

const std::string kAttach = "attach " + std::to_string(kVendorId) + ":2";

class CapturingPlatformTest : public testing::Test {
protected:
    std::unique_ptr<CHidDevice> Open() {
        EXPECT_EQ(platform.EnumerateDevices().size(), 1u);
        std::string error;
        auto device = platform.OpenDevice(CSimulatedHidPlatform::kDevicePath, error);
        EXPECT_TRUE(device) << error;
        return device;
    }

    void StartCapture() {
        std::string error;
        auto writer = capture::CCaptureWriter::Create(path, error);
        ASSERT_TRUE(writer) << error;
        platform.StartCapture(std::move(writer));
    }

    // Sends a serial number request and reads the answer's report: both as
    // the capture should show them.
    std::vector<std::string> Exchange(CHidDevice& device) {
        const Bytes request = RequestReport(kSerialRead);
        EXPECT_EQ(device.WriteReport(request.data(), request.size()), request.size());
        Bytes answer(CSimulatedHidPlatform::kReportLength);
        std::size_t length = 0;
        EXPECT_EQ(device.ReadReport(answer.data(), answer.size(), length), EReadResult::Report);
        answer.resize(length);
        return {Reported("out", request), Reported("in", answer)};
    }

    CaptureFolder folder;
    const std::string path = folder.File("session.pcapng");
    // Owned by the capturing platform; reports back to back.
    CSimulatedHidPlatform* simulated = new CSimulatedHidPlatform(
        sim::DefaultWardpostProfile(), kVendorId, sim::CUsbTiming{std::chrono::microseconds(0)});
    CCapturingPlatform platform{std::unique_ptr<CHidPlatform>(simulated)};
};

TEST_F(CapturingPlatformTest, ReportsFollowTheDescriptorsAndAReturningDeviceGetsThemAgain) {
    StartCapture();
    EXPECT_TRUE(platform.Capturing());
    auto device = Open();
    std::vector<std::string> expected = {kAttach};
    for (const std::string& line : Exchange(*device)) {
        expected.push_back(line);
    }

    // The device leaves: a write it no longer takes is not in the capture.
    simulated->WithDevice(
        [](sim::CVirtualWardpost& wardpost) { wardpost.InjectFault(sim::CFault::Disconnect()); });
    const Bytes request = RequestReport(kSerialRead);
    ASSERT_EQ(device->WriteReport(request.data(), request.size()), 65u);
    expected.push_back(Reported("out", request));
    Bytes answer(65);
    std::size_t length = 0;
    ASSERT_EQ(device->ReadReport(answer.data(), answer.size(), length), EReadResult::Gone);
    ASSERT_EQ(device->WriteReport(request.data(), request.size()), 0u);
    device.reset();

    simulated->WithDevice([](sim::CVirtualWardpost& wardpost) { wardpost.Reattach(); });
    device = Open();
    expected.push_back(kAttach);
    for (const std::string& line : Exchange(*device)) {
        expected.push_back(line);
    }

    EXPECT_EQ(Summary(ReadEvents(path)), expected);
}

TEST_F(CapturingPlatformTest, ACaptureStartedMidSessionShowsTheOpenDeviceAtOnce) {
    const auto device = Open();
    Exchange(*device);  // before the capture: not in it

    StartCapture();
    EXPECT_EQ(Summary(ReadEvents(path)), std::vector<std::string>{kAttach});

    std::vector<std::string> expected = {kAttach};
    for (const std::string& line : Exchange(*device)) {
        expected.push_back(line);
    }
    platform.StopCapture();
    EXPECT_FALSE(platform.Capturing());
    Exchange(*device);  // after it: not in it either
    EXPECT_EQ(Summary(ReadEvents(path)), expected);
    EXPECT_EQ(platform.TakeFailure(), "");
}

TEST_F(CapturingPlatformTest, NothingIsWrittenWhileNoCaptureRuns) {
    const auto device = Open();
    Exchange(*device);
    EXPECT_FALSE(platform.Capturing());
    EXPECT_FALSE(std::ifstream(path).good());
}

// Output from one thread and input from another, as the window thread and
// the receive thread give them: each request is written while the receiver
// waits in its read, and answered before the next.
TEST_F(CapturingPlatformTest, OutputAndInputFromTwoThreadsAreEachKeptInOrder) {
    StartCapture();
    const auto device = Open();
    constexpr int kRequests = 50;
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<std::string> expected = {kAttach};
    std::thread receiver([&] {
        Bytes answer(65);
        std::size_t length = 0;
        for (int i = 0; i < kRequests; ++i) {
            const EReadResult result = device->ReadReport(answer.data(), answer.size(), length);
            std::lock_guard<std::mutex> lock(mutex);
            expected.push_back(
                result == EReadResult::Report
                    ? Reported("in", Bytes(answer.begin(), answer.begin() + long(length)))
                    : "no report");
            answered.notify_one();
        }
    });
    for (int i = 0; i < kRequests; ++i) {
        const Bytes request = RequestReport(kSerialRead);
        std::unique_lock<std::mutex> lock(mutex);
        expected.push_back(Reported("out", request));
        ASSERT_EQ(device->WriteReport(request.data(), request.size()), 65u);
        answered.wait(lock, [&] { return expected.size() == std::size_t(2 * i + 3); });
    }
    receiver.join();

    EXPECT_EQ(Summary(ReadEvents(path)), expected);
}

#ifndef _WIN32
// A disk that takes no more: the capture stops and says why, the reports go
// on to the device, and the file holds whole blocks only.
TEST_F(CapturingPlatformTest, AFullDiskStopsTheCaptureButNotTheSession) {
    EXPECT_EXIT(
        {
            StartCapture();
            int notices = 0;
            platform.OnFailure([&notices] { ++notices; });
            const auto device = Open();
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending us
            rlimit fileSize{};
            getrlimit(RLIMIT_FSIZE, &fileSize);
            fileSize.rlim_cur = 1000;  // room for the descriptors and a report or two
            setrlimit(RLIMIT_FSIZE, &fileSize);
            for (int i = 0; i < 5; ++i) {
                Exchange(*device);
            }
            const std::string failure = platform.TakeFailure();
            std::fprintf(stderr, "%s\n", failure.c_str());
            const std::vector<std::string> read = Summary(ReadEvents(path));
            const bool sound = !platform.Capturing() && notices == 1 &&
                               failure == "Cannot write capture file " + path +
                                              ": File too large; the capture ends with what "
                                              "was written before." &&
                               read.size() >= 2 && read.front() == kAttach &&
                               platform.TakeFailure().empty() && !testing::Test::HasFailure();
            std::exit(sound ? 0 : 1);
        },
        testing::ExitedWithCode(0), "File too large");
}
#endif

}  // namespace
}  // namespace tarvik::test
