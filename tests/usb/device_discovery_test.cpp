/*
 * Tests how the driver finds and opens its HID device over the scripted fake platform, and how it
 * sorts device notices into attached, detached or other. The parameterized open cases plug
 * interfaces in the order listed, refuse some of them, call OpenDevice once, and then compare the
 * result, the paths the fake opened and the driver's last open error. The notice cases first
 * either connect or fail to open on an empty platform. They may then plug something, feed exactly
 * one notice to HandleDeviceChange, and check the answer, the connection, how many enumerations
 * that notice caused and what it traced.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace tarvik::test {
namespace {

using EDeviceChange = CUSBHIDDriver::EDeviceChange;

// A vendor that differs from kVendorId, so enumerations can hold interfaces that the driver must
// pass over even when their product matches.
constexpr int kOtherVendorId = 0x4711;

// One enumeration scenario. The fake keeps plugged interfaces in plug order, so `present` is also
// the order in which the driver sees them; `opened` is compared with OpenedPaths, which lists only
// successful opens.
struct COpenCase {
    const char* name;
    std::vector<HidDeviceInfo> present;  // in enumeration order
    std::vector<std::string> refused;    // paths that cannot be opened
    int productId;
    std::vector<std::string> opened;  // paths opened, the last one is kept
    bool connected;
    std::string openError;
};

// Makes gtest print only the case name when a parameter is shown in failure output, instead of
// dumping every field.
void PrintTo(const COpenCase& openCase, std::ostream* out) {
    *out << openCase.name;
}

// DriverTest supplies the fake platform, notifier and driver; the parameter interface gives each
// instantiated case its COpenCase.
class OpenDeviceTest : public DriverTest, public testing::WithParamInterface<COpenCase> {};

// Refusals are set after plugging because RefuseOpening looks the path up with Find, which throws
// for a path never plugged in.
TEST_P(OpenDeviceTest, OpensTheFirstMatchThatOpens) {
    const COpenCase& openCase = GetParam();
    for (const HidDeviceInfo& info : openCase.present) {
        platform.Plug(info);
    }
    for (const std::string& path : openCase.refused) {
        platform.RefuseOpening(path, "Permission denied: add a udev rule for the device.");
    }

    // The return value of OpenDevice must agree with IsConnected in every case, including the ones
    // where nothing opens.
    EXPECT_EQ(driver.OpenDevice(kVendorId, openCase.productId), openCase.connected);

    EXPECT_EQ(driver.IsConnected(), openCase.connected);
    EXPECT_EQ(platform.OpenedPaths(), openCase.opened);
    // The last open error survives a later successful open. In
    // AMatchThatCannotBeOpenedIsPassedOver, "c" is refused and "d" opens, yet the refusal text is
    // still reported; when nothing was refused, it stays empty.
    EXPECT_EQ(driver.LastOpenError(), openCase.openError);
    // None of these outcomes, not even a failed open, may show the user a message.
    EXPECT_TRUE(notifier.Messages().empty());
}

// Worked example, ProductZeroTakesAnyOfTheVendor: "b" is skipped for its vendor, and "a" is the
// first of kVendorId, so it opens even though its product is 1. In OnlyTheProductLookedFor, "a"
// has the vendor but the wrong product, "b" has the product but the wrong vendor, and so only "c"
// opens.
INSTANTIATE_TEST_SUITE_P(
    Enumerations, OpenDeviceTest,
    testing::Values(
        COpenCase{"OnlyTheProductLookedFor",
                  {{"a", kVendorId, 1}, {"b", kOtherVendorId, 2}, {"c", kVendorId, 2}},
                  {},
                  2,
                  {"c"},
                  true,
                  ""},
        COpenCase{"ProductZeroTakesAnyOfTheVendor",
                  {{"b", kOtherVendorId, 2}, {"a", kVendorId, 1}, {"c", kVendorId, 2}},
                  {},
                  0,
                  {"a"},
                  true,
                  ""},
        COpenCase{"AMatchThatCannotBeOpenedIsPassedOver",
                  {{"c", kVendorId, 2}, {"d", kVendorId, 2}},
                  {"c"},
                  2,
                  {"d"},
                  true,
                  "Permission denied: add a udev rule for the device."},
        COpenCase{"NothingOpens",
                  {{"c", kVendorId, 2}},
                  {"c"},
                  2,
                  {},
                  false,
                  "Permission denied: add a udev rule for the device."},
        COpenCase{"NoMatch", {{"a", kVendorId, 1}, {"b", kOtherVendorId, 2}}, {}, 2, {}, false, ""},
        COpenCase{"NoDeviceAtAll", {}, {}, 2, {}, false, ""}),
    [](const testing::TestParamInfo<COpenCase>& caseInfo) { return caseInfo.param.name; });

using DeviceDiscoveryTest = DriverTest;

// Reports of up to 260 bytes are accepted and 261 are not, whichever direction is too long. Each
// oversized interface is opened, inspected and closed before the next one is tried. The error
// names the last one refused ("wide"), and "fits" (260, 260) is kept.
TEST_F(DeviceDiscoveryTest, RefusesReportsLongerThanItsBuffers) {
    platform.Plug({"big", kVendorId, kProductId}, {261, 65});
    platform.Plug({"wide", kVendorId, kProductId}, {65, 261});
    platform.Plug({"fits", kVendorId, kProductId}, {260, 260});

    ASSERT_TRUE(driver.OpenDevice(kVendorId, kProductId));

    EXPECT_EQ(platform.OpenedPaths(), (std::vector<std::string>{"big", "wide", "fits"}));
    // Waits because the driver's handle is dropped through the fake device's destructor, which
    // brings openHandles back to zero.
    EXPECT_TRUE(platform.WaitUntilClosed("big"));
    EXPECT_TRUE(platform.WaitUntilClosed("wide"));
    EXPECT_EQ(driver.LastOpenError(), "The device wide uses reports longer than 260 bytes.");
}

// Once connected, OpenDevice answers true even for an unrelated vendor and product, and it neither
// enumerates nor opens again; the single opened path is the one from Connect.
TEST_F(DeviceDiscoveryTest, OpenWhileConnectedAnswersTrueWithoutLooking) {
    Connect();
    const int enumerations = platform.Enumerations();

    EXPECT_TRUE(driver.OpenDevice(kOtherVendorId, 7));

    EXPECT_EQ(platform.Enumerations(), enumerations);
    EXPECT_EQ(platform.OpenedPaths().size(), 1u);
}

// Opening with product 0 takes "a", whose product is 1, and from then on the driver looks for
// product 1 only. So a later product-2 arrival is Other, while "a" coming back is Attached.
TEST_F(DeviceDiscoveryTest, ProductZeroIsReplacedByTheProductOpened) {
    platform.Plug({"a", kVendorId, 1});
    ASSERT_TRUE(driver.OpenDevice(kVendorId, 0));
    platform.Unplug("a");
    // Unplugging before the notice makes the fake report the interface as gone, which matches what
    // the system shows when it sends a removal.
    ASSERT_EQ(driver.HandleDeviceChange({EDeviceNotice::Removal, "a", 0}), EDeviceChange::Detached);

    // Only product 1 is looked for from now on.
    platform.Plug({"c", kVendorId, 2});
    EXPECT_EQ(driver.HandleDeviceChange({EDeviceNotice::Arrival, "c", 0}), EDeviceChange::Other);
    platform.Plug({"a", kVendorId, 1});
    EXPECT_EQ(driver.HandleDeviceChange({EDeviceNotice::Arrival, "a", 0}), EDeviceChange::Attached);
}

// TakeNotices at the end of the first block throws away the arrival notice queued by Plug. That
// leaves GrantAccess's change notice as the only one the driver handles, so the test shows that a
// change notice alone makes an absent driver retry the open.
TEST_F(DeviceDiscoveryTest, ARefusedDeviceOpensOnceAccessIsGranted) {
    platform.Plug({kDevicePath, kVendorId, kProductId});
    platform.RefuseOpening(kDevicePath, "Permission denied: add a udev rule for the device.");
    ASSERT_FALSE(driver.OpenDevice(kVendorId, kProductId));
    EXPECT_EQ(driver.LastOpenError(), "Permission denied: add a udev rule for the device.");
    platform.TakeNotices();

    platform.GrantAccess(kDevicePath);
    std::vector<EDeviceChange> changes;
    for (const DeviceNotice& notice : platform.TakeNotices()) {
        changes.push_back(driver.HandleDeviceChange(notice));
    }

    EXPECT_EQ(changes, std::vector<EDeviceChange>{EDeviceChange::Attached});
    EXPECT_TRUE(driver.IsConnected());
    // A successful open clears the refusal text that the failed one left behind.
    EXPECT_EQ(driver.LastOpenError(), "");
}

// The number is 0 before any open and nonzero after one. It keeps its value after a detach, and
// the next attach gets a different nonzero number.
TEST_F(DeviceDiscoveryTest, EveryOpenGetsANewConnectionNumberThatOutlastsTheClose) {
    EXPECT_EQ(driver.ConnectionNumber(), 0u);
    Connect();
    const std::uint32_t first = driver.ConnectionNumber();
    EXPECT_NE(first, 0u);

    platform.Unplug(kDevicePath);
    ASSERT_EQ(driver.HandleDeviceChange({EDeviceNotice::Removal, kDevicePath, 0}),
              EDeviceChange::Detached);
    EXPECT_EQ(driver.ConnectionNumber(), first);
    platform.Plug({kDevicePath, kVendorId, kProductId});
    ASSERT_EQ(driver.HandleDeviceChange({EDeviceNotice::Arrival, kDevicePath, 0}),
              EDeviceChange::Attached);

    EXPECT_NE(driver.ConnectionNumber(), first);
    EXPECT_NE(driver.ConnectionNumber(), 0u);
}

// One notice scenario; `traces` must equal everything the notifier traced during the test,
// including the setup calls.
struct CNoticeCase {
    const char* name;
    bool connectedBefore;
    std::optional<HidDeviceInfo> pluggedBeforeNotice;
    DeviceNotice notice;
    EDeviceChange result;
    bool connectedAfter;
    int enumerations;  // how often the notice had the platform enumerate
    std::vector<std::string> traces;
};

void PrintTo(const CNoticeCase& noticeCase, std::ostream* out) {
    *out << noticeCase.name;
}

// Swaps the case of every letter and leaves other characters alone, so removal matching can be
// checked for case. Each char is cast to unsigned char before isupper, because passing a negative
// char to it is undefined. Example: "hid#VID" becomes "HID#vid".
std::string InOtherCase(std::string path) {
    for (char& c : path) {
        c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                          : std::toupper(c));
    }
    return path;
}

class DeviceNoticeTest : public DriverTest, public testing::WithParamInterface<CNoticeCase> {};

// The failed OpenDevice on an empty platform leaves the driver absent while remembering kVendorId
// and kProductId. Plugging comes after that, and the enumeration count is read after plugging, so
// the difference counts only what the notice itself triggered.
TEST_P(DeviceNoticeTest, AnswersAttachedDetachedOrOther) {
    const CNoticeCase& noticeCase = GetParam();
    if (noticeCase.connectedBefore) {
        Connect();
    } else {
        ASSERT_FALSE(driver.OpenDevice(kVendorId, kProductId));
    }
    if (noticeCase.pluggedBeforeNotice) {
        platform.Plug(*noticeCase.pluggedBeforeNotice);
    }
    const int enumerations = platform.Enumerations();

    EXPECT_EQ(driver.HandleDeviceChange(noticeCase.notice), noticeCase.result);

    EXPECT_EQ(driver.IsConnected(), noticeCase.connectedAfter);
    EXPECT_EQ(platform.Enumerations() - enumerations, noticeCase.enumerations);
    EXPECT_EQ(notifier.Traces(), noticeCase.traces);
    // The handle is released by the driver, possibly off the test thread, so the test waits for it
    // rather than checking once.
    if (noticeCase.connectedBefore && !noticeCase.connectedAfter) {
        EXPECT_TRUE(platform.WaitUntilClosed(kDevicePath));
    }
}

// The cases show that an arrival while connected causes no enumeration, while any arrival while
// absent enumerates once, even a foreign mouse. Removals never enumerate and match the open path
// ignoring case but not a longer path (kDevicePath + "0"). A change while connected, or an unknown
// kind, is traced with its code as eight hex digits, for example 7 becomes "0x00000007".
INSTANTIATE_TEST_SUITE_P(
    Notices, DeviceNoticeTest,
    testing::Values(CNoticeCase{"ArrivalOfOurDevice",
                                false,
                                HidDeviceInfo{kDevicePath, kVendorId, kProductId},
                                {EDeviceNotice::Arrival, kDevicePath, 0},
                                EDeviceChange::Attached,
                                true,
                                1,
                                {}},
                    CNoticeCase{"ArrivalWhileConnected",
                                true,
                                HidDeviceInfo{"other", kVendorId, kProductId},
                                {EDeviceNotice::Arrival, "other", 0},
                                EDeviceChange::Other,
                                true,
                                0,
                                {}},
                    CNoticeCase{"ForeignArrivalWhileAbsent",
                                false,
                                HidDeviceInfo{"mouse", kOtherVendorId, 2},
                                {EDeviceNotice::Arrival, "mouse", 0},
                                EDeviceChange::Other,
                                false,
                                1,
                                {}},
                    CNoticeCase{"RemovalOfOurDevice",
                                true,
                                std::nullopt,
                                {EDeviceNotice::Removal, kDevicePath, 0},
                                EDeviceChange::Detached,
                                false,
                                0,
                                {}},
                    CNoticeCase{"RemovalSpelledInOtherCase",
                                true,
                                std::nullopt,
                                {EDeviceNotice::Removal, InOtherCase(kDevicePath), 0},
                                EDeviceChange::Detached,
                                false,
                                0,
                                {}},
                    CNoticeCase{"RemovalOfAnotherDevice",
                                true,
                                std::nullopt,
                                {EDeviceNotice::Removal, kDevicePath + "0", 0},
                                EDeviceChange::Other,
                                true,
                                0,
                                {}},
                    CNoticeCase{"ChangeWhileAbsentOpensOurDevice",
                                false,
                                HidDeviceInfo{kDevicePath, kVendorId, kProductId},
                                {EDeviceNotice::Change, kDevicePath, 2},
                                EDeviceChange::Attached,
                                true,
                                1,
                                {}},
                    CNoticeCase{"ChangeWhileConnected",
                                true,
                                std::nullopt,
                                {EDeviceNotice::Change, kDevicePath, 2},
                                EDeviceChange::Other,
                                true,
                                0,
                                {"Device notice ignored: 0x00000002\n"}},
                    CNoticeCase{"OtherEventCode",
                                true,
                                std::nullopt,
                                {EDeviceNotice::Other, "", 7},
                                EDeviceChange::Other,
                                true,
                                0,
                                {"Device notice ignored: 0x00000007\n"}}),
    [](const testing::TestParamInfo<CNoticeCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
}  // namespace tarvik::test
