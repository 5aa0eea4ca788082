#pragma once

#include <gtest/gtest.h>

#include "hidraw_testbed.h"
#include "usb/linux/linux_hid_platform.h"

namespace tarvik::test {

// The Linux backend on a faked /sys and /dev. The testbed comes first: the
// platform's udev context and monitor must see it.
class HidrawTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CHidrawTestbed::IsActive()) << "run the tests under umockdev-wrapper";
    }

    CHidrawTestbed testbed;
    CLinuxHidPlatform platform;
};

}  // namespace tarvik::test
