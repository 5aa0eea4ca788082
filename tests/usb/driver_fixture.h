#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data_ready_signal.h"
#include "fake_hid_platform.h"
#include "recording_notifier.h"
#include "usb/usb_hid_driver.h"

namespace tarvik::test {

constexpr int kVendorId = 0x1234;
constexpr int kProductId = 2;
// A device path as the system spells it.
inline const std::string kDevicePath =
    "\\\\?\\hid#vid_1234&pid_0002#7&2f1a0c3&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// The driver over a fake platform, with its messages and traces recorded.
class DriverTest : public testing::Test {
protected:
    DriverTest() {
        driver.SetDataReadyNotifier([this] { dataReady.Notify(); });
    }

    // Plugs the Wardpost in and opens it.
    void Connect(HidCapabilities caps = CFakeHidPlatform::kFullSpeedReports) {
        platform.Plug({kDevicePath, kVendorId, kProductId}, caps);
        ASSERT_TRUE(driver.OpenDevice(kVendorId, kProductId));
    }

    // Starts the receive thread, connects, and waits until the thread reads.
    void ConnectAndRead() {
        driver.Initialize();
        Connect();
        ASSERT_TRUE(platform.WaitUntilReading(kDevicePath));
    }

    // Everything ReadBytes hands out now.
    Bytes ReadAll() {
        Bytes bytes(4096);
        bytes.resize(driver.ReadBytes(bytes.data(), bytes.size()));
        return bytes;
    }

    CFakeHidPlatform platform;
    CRecordingNotifier notifier;
    CDataReadySignal dataReady;
    CUSBHIDDriver driver{platform, notifier};
};

}  // namespace tarvik::test
