/*
 * Tests how the Linux backend finds hidraw nodes and turns udev events into notices. Nodes are
 * plugged, announced and unplugged on the fixture's testbed, or added as raw records, and
 * enumeration has to list only nodes whose HID device carries readable vendor and product ids.
 * WaitForNotices polls the platform's notice descriptor and drains TakeNotices until enough
 * notices have come. NoticeForAction maps each action word to a notice kind and a code, which a
 * parameterised test checks case by case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "hidraw_fixture.h"
#include "usb/linux/hidraw_notices.h"

namespace tarvik::test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

constexpr auto kGenerousBound = std::chrono::seconds(10);

// Collects the fields to compare into a tuple, so that whole lists can be matched with gmock in
// one assertion.
std::tuple<std::string, int, int> Fields(const HidDeviceInfo& info) {
    return {info.path, info.vendorId, info.productId};
}

std::tuple<EDeviceNotice, std::string, std::uint32_t> Fields(const DeviceNotice& notice) {
    return {notice.kind, notice.path, notice.code};
}

template <typename T>
auto AllFields(const std::vector<T>& items) {
    // The element type follows whichever Fields overload fits T; items.front() appears only inside
    // decltype and is never evaluated, so an empty vector is fine.
    std::vector<decltype(Fields(items.front()))> fields;
    for (const T& item : items) {
        fields.push_back(Fields(item));
    }
    return fields;
}

class HidrawDiscoveryTest : public HidrawTest {
protected:
    // Notices as they come, until `count` have come or a generous bound has
    // passed. The platform's descriptor says when to look.
    std::vector<DeviceNotice> WaitForNotices(std::size_t count) {
        std::vector<DeviceNotice> notices;
        const auto deadline = std::chrono::steady_clock::now() + kGenerousBound;
        while (notices.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{platform.NoticeDescriptor(), POLLIN, 0};
            // Waits at most 100 ms at a time, so the deadline is checked again even when nothing
            // comes.
            if (::poll(&waiting, 1, 100) > 0) {
                for (DeviceNotice& notice : platform.TakeNotices()) {
                    notices.push_back(std::move(notice));
                }
            }
        }
        return notices;
    }
};

TEST_F(HidrawDiscoveryTest, FindsHidrawNodesByTheIdsOfTheirHidDevice) {
    testbed.Plug({"hidraw0", 0x1209, 2});
    testbed.Plug({"hidraw1", 0x4711, 0x0815});
    // A node whose HID device has no IDs, and one without a HID device.
    testbed.AddRecords(
        "P: /devices/virtual/misc/0003:0000:0000.0009\n"
        "E: SUBSYSTEM=hid\n"
        "E: HID_ID=not an id\n"
        "\n"
        "P: /devices/virtual/misc/0003:0000:0000.0009/hidraw/hidraw7\n"
        "N: hidraw7\n"
        "E: SUBSYSTEM=hidraw\n"
        "E: DEVNAME=/dev/hidraw7\n"
        "L: device=../../../0003:0000:0000.0009\n"
        "\n"
        "P: /devices/virtual/hidraw/hidraw8\n"
        "N: hidraw8\n"
        "E: SUBSYSTEM=hidraw\n"
        "E: DEVNAME=/dev/hidraw8\n");

    EXPECT_THAT(AllFields(platform.EnumerateDevices()),
                UnorderedElementsAre(std::make_tuple("/dev/hidraw0", 0x1209, 2),
                                     std::make_tuple("/dev/hidraw1", 0x4711, 0x0815)));
}

TEST_F(HidrawDiscoveryTest, NoDevicesNoNotices) {
    EXPECT_TRUE(platform.EnumerateDevices().empty());
    EXPECT_TRUE(platform.TakeNotices().empty());
}

TEST_F(HidrawDiscoveryTest, ArrivalsAndRemovalsBecomeNoticesWithTheNode) {
    // The notice descriptor has to be valid before anything is plugged, since the waits below poll
    // it.
    ASSERT_GE(platform.NoticeDescriptor(), 0);

    const std::string first = testbed.Plug({"hidraw0"});
    EXPECT_THAT(AllFields(WaitForNotices(1)),
                ElementsAre(std::make_tuple(EDeviceNotice::Arrival, first, 0u)));

    // A change and then a removal come in that order, with codes 2 and 1.
    testbed.Announce(first, "change");
    testbed.Unplug(first);
    EXPECT_THAT(AllFields(WaitForNotices(2)),
                ElementsAre(std::make_tuple(EDeviceNotice::Change, first, 2u),
                            std::make_tuple(EDeviceNotice::Removal, first, 1u)));
    // After the removal the node is no longer listed.
    EXPECT_TRUE(platform.EnumerateDevices().empty());

    // Plugged in again, the device gets a new node.
    const std::string second = testbed.Plug({"hidraw1"});
    EXPECT_THAT(AllFields(WaitForNotices(1)),
                ElementsAre(std::make_tuple(EDeviceNotice::Arrival, second, 0u)));
    EXPECT_THAT(AllFields(platform.EnumerateDevices()),
                ElementsAre(std::make_tuple(second, 0x1209, 2)));
}

struct ActionCase {
    const char* action;
    EDeviceNotice kind;
    std::uint32_t code;
};

class NoticeForActionTest : public testing::TestWithParam<ActionCase> {};

TEST_P(NoticeForActionTest, KeepsTheNodeAndTheKernelsActionNumber) {
    const DeviceNotice notice = NoticeForAction(GetParam().action, "/dev/hidraw3");
    EXPECT_EQ(notice.kind, GetParam().kind);
    EXPECT_EQ(notice.path, "/dev/hidraw3");
    EXPECT_EQ(notice.code, GetParam().code);
}

// Bind and unbind map to Other but keep their own codes 6 and 7, while an unknown word and a null
// action both give Other with 0xFFFFFFFF.
INSTANTIATE_TEST_SUITE_P(Actions, NoticeForActionTest,
                         testing::Values(ActionCase{"add", EDeviceNotice::Arrival, 0},
                                         ActionCase{"remove", EDeviceNotice::Removal, 1},
                                         ActionCase{"change", EDeviceNotice::Change, 2},
                                         ActionCase{"bind", EDeviceNotice::Other, 6},
                                         ActionCase{"unbind", EDeviceNotice::Other, 7},
                                         ActionCase{"reborn", EDeviceNotice::Other, 0xFFFFFFFF},
                                         ActionCase{nullptr, EDeviceNotice::Other, 0xFFFFFFFF}));

}  // namespace
}  // namespace tarvik::test
