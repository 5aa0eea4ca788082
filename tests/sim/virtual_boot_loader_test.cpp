/*
 * Checks the virtual device's boot loader. UC makes the application leave the bus and come back as
 * boot loader. An image is then announced with US, sent with UD and closed with UE, and a good end
 * restarts the device into the application. Other tests cover how the boot loader treats other
 * commands, restarts and injected faults. The fixture enters the boot loader in SetUp, so its
 * tests begin on an attached boot loader. Flash() gives the written bytes as an address-to-byte
 * map, which survives restarts. Refusals come back as answers with the error report id.
 */
#include "sim/virtual_boot_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "device_exchange.h"
#include "sim/virtual_wardpost.h"

namespace tarvik::sim::test {
namespace {

// The same id the injected DeviceErrorReport fault answers with; its payload carries four zero
// bytes, an error code word and a value word.
constexpr std::uint8_t kErrorReportId = 236;

CWardpostProfile DeviceWithBootLoader() {
    CWardpostProfile profile = DefaultWardpostProfile();
    // The first five words come back little-endian in the boot loader's UC answer after four zero
    // bytes, followed by 0, 0, 16, 7. The tests wait 300 ms for the device to come back after a
    // restart.
    profile.bootLoader = {0x11223344, 0x55667788, 0x99aabbcc, 0xddeeff00, 0x01020304, 16, 7, 300};
    return profile;
}

// "UD" with `count` copies of `byte` for the address.
std::string DataCommand(std::uint32_t address, int count, std::uint8_t byte) {
    // "UD  " plus eight hex digits is 12 characters, and each " %02X" adds 3, so 16 bytes hold
    // either piece with its terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, "UD  %08x", address);
    std::string command = text;
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, " %02X", byte);
        command += text;
    }
    return command;
}

// Asks the application for UC and waits until the boot loader is on the bus.
void EnterBootLoader(CVirtualWardpost& device) {
    // The application answers UC with an empty payload. With zero latency the answer is collected
    // here at once, and after the 300 ms wait the boot loader is on the bus.
    ASSERT_EQ(Exchange(device, "UC").payload, Bytes{});
    device.AdvanceTime(300);
    ASSERT_TRUE(device.IsAttached());
    ASSERT_TRUE(device.InBootLoader());
}

class VirtualBootLoaderTest : public testing::Test {
protected:
    void SetUp() override { EnterBootLoader(m_device); }

    CVirtualWardpost m_device{DeviceWithBootLoader()};
};

TEST(VirtualBootLoaderRestart, ApplicationLeavesTheBusAfterItsAnswerAndComesBackAsBootLoader) {
    CVirtualWardpost device(DeviceWithBootLoader());
    device.SetAnswerLatency(50);
    Send(device, "UC");
    // The answer is still on its way: the device stays until it has gone out.
    device.AdvanceTime(60);
    EXPECT_TRUE(device.IsAttached());
    const std::vector<CAnswer> answers = ParseAnswers(device.TakeDueBytes());
    ASSERT_EQ(answers.size(), 1u);
    // 232 is the UC answer id, the same one the boot loader uses for its connect answer.
    EXPECT_EQ(answers[0].messageId, 232);
    EXPECT_EQ(answers[0].payload, Bytes{});

    // The answer was collected at 60 ms; one more millisecond and the device has left the bus.
    device.AdvanceTime(1);
    EXPECT_FALSE(device.IsAttached());
    Send(device, "SR");  // nobody listens
    // At 359 ms it is still away, and at 360 ms it is back, 300 ms after its answer was collected.
    device.AdvanceTime(298);
    EXPECT_FALSE(device.IsAttached());
    device.AdvanceTime(1);
    EXPECT_TRUE(device.IsAttached());
    EXPECT_TRUE(device.InBootLoader());
    // The SR sent while it was away is never answered, and nothing else is due on its return.
    EXPECT_TRUE(device.TakeDueBytes().empty());
}

TEST_F(VirtualBootLoaderTest, ReportsItsLayoutInTheConnectAnswer) {
    const CAnswer answer = Exchange(m_device, "UC");
    EXPECT_EQ(answer.messageId, 232);
    // Four zero bytes, then each of the profile's five words little-endian, then 0, 0, 16, 7: 28
    // bytes in all.
    EXPECT_EQ(answer.payload, (Bytes{0,    0,    0,    0,    0x44, 0x33, 0x22, 0x11, 0x88, 0x77,
                                     0x66, 0x55, 0xcc, 0xbb, 0xaa, 0x99, 0x00, 0xff, 0xee, 0xdd,
                                     0x04, 0x03, 0x02, 0x01, 0,    0,    16,   7}));
    EXPECT_TRUE(m_device.IsAttached());  // the boot loader stays
}

TEST_F(VirtualBootLoaderTest, WritesTheImageAndRestartsIntoTheApplication) {
    // US gives start 0x1000, length 5 and checksum 0x0145. The bytes written below sum to 1 + 2 +
    // 0xff + 0x40 + 3 = 0x145, and the second UD continues at 0x1003.
    EXPECT_EQ(Exchange(m_device, "US  00001000 00000005 0145").messageId, 233);
    EXPECT_EQ(Exchange(m_device, "UD  00001000 01 02 FF").messageId, 234);
    EXPECT_EQ(Exchange(m_device, "UD  00001003 40 03").messageId, 234);
    const CAnswer end = Exchange(m_device, "UE");
    EXPECT_EQ(end.messageId, 235);
    EXPECT_EQ(end.payload, Bytes{});
    const std::map<std::uint32_t, std::uint8_t> flash = {
        {0x1000, 0x01}, {0x1001, 0x02}, {0x1002, 0xff}, {0x1003, 0x40}, {0x1004, 0x03}};
    EXPECT_EQ(m_device.Flash(), flash);

    // After a good end the device leaves the bus within 1 ms and is back as the application 300 ms
    // later.
    m_device.AdvanceTime(1);
    EXPECT_FALSE(m_device.IsAttached());
    m_device.AdvanceTime(300);
    EXPECT_TRUE(m_device.IsAttached());
    EXPECT_FALSE(m_device.InBootLoader());
    EXPECT_EQ(Exchange(m_device, "SR").messageId, 18);
    EXPECT_EQ(m_device.Flash(), flash);  // flash outlives the boot loader
}

TEST_F(VirtualBootLoaderTest, WrongChecksumIsReportedAndTheBootLoaderStays) {
    // The announcement expects a sum of 0x0101.
    Exchange(m_device, "US  00001000 00000002 0101");
    Exchange(m_device, "UD  00001000 80 80");  // 0x0100 arrives
    const CAnswer end = Exchange(m_device, "UE");
    EXPECT_EQ(end.messageId, kErrorReportId);
    // Error code 4, then the received sum 0x0100 as a little-endian word.
    EXPECT_EQ(end.payload, (Bytes{0, 0, 0, 0, 4, 0, 0, 0, 0x00, 0x01, 0, 0}));
    m_device.AdvanceTime(1000);
    EXPECT_TRUE(m_device.InBootLoader());
}

TEST_F(VirtualBootLoaderTest, ChecksumCountsTheLow16BitsOfTheBytesSinceTheLastAnnouncement) {
    // A first one-byte image; the 0x55 written here must not count towards the next announcement.
    Exchange(m_device, "US  00001000 00000001 0000");
    Exchange(m_device, "UD  00001000 55");
    // 300 bytes of 0xFF sum to 0x12AD4; only 0x2AD4 is compared.
    Exchange(m_device, "US  00002000 0000012c 2ad4");
    // Ten commands of 30 bytes each cover 0x2000 to 0x212B.
    for (std::uint32_t address = 0x2000; address < 0x2000 + 300; address += 30) {
        Exchange(m_device, DataCommand(address, 30, 0xff));
    }
    EXPECT_EQ(Exchange(m_device, "UE").messageId, 235);
    // 300 new bytes plus the 0x55 at 0x1000: a new announcement does not erase what was written
    // before it.
    EXPECT_EQ(m_device.Flash().size(), 301u);
}

TEST_F(VirtualBootLoaderTest, ForgetsTheAnnouncedImageWhenItJoinsTheBusAgain) {
    // Four bytes of 0x01 sum to 4. Only the first two are written before the restart.
    Exchange(m_device, "US  00001000 00000004 0004");
    EXPECT_EQ(Exchange(m_device, "UD  00001000 01 01").messageId, 234);
    // Pulled and plugged in again, or a replug fault: the boot loader restarts.
    const struct {
        const char* name;
        void (*replug)(CVirtualWardpost&);
    } replugs[] = {
        {"pulled and plugged in",
         [](CVirtualWardpost& device) {
             device.Detach();
             device.Reattach();
         }},
        {"replug fault",
         [](CVirtualWardpost& device) {
             // The replug fault needs an accepted request to take it, and UC is one the boot
             // loader accepts. The device comes back 200 ms later.
             device.InjectFault(CFault::Replug(200));
             Send(device, "UC");
             device.AdvanceTime(200);
         }},
    };
    for (const auto& r : replugs) {
        SCOPED_TRACE(r.name);
        // Both replugs run in turn on the same device, so the second one starts from the state the
        // first one left.
        r.replug(m_device);
        ASSERT_TRUE(m_device.IsAttached());
        ASSERT_TRUE(m_device.InBootLoader());
        // Data and end without a new announcement are out of any announced range.
        const CAnswer data = Exchange(m_device, "UD  00001002 01 01");
        EXPECT_EQ(data.messageId, kErrorReportId);
        // Error code 3, then the rejected address 0x1002 as a little-endian word.
        EXPECT_EQ(data.payload, (Bytes{0, 0, 0, 0, 3, 0, 0, 0, 0x02, 0x10, 0, 0}));
        EXPECT_EQ(Exchange(m_device, "UE").messageId, kErrorReportId);
    }
    // The two bytes written before either restart remain in flash.
    EXPECT_EQ(m_device.Flash().size(), 2u);
    // A new announcement starts the image afresh.
    Exchange(m_device, "US  00001000 00000004 0004");
    for (const char* text : {"UD  00001000 01 01", "UD  00001002 01 01"}) {
        EXPECT_EQ(Exchange(m_device, text).messageId, 234) << text;
    }
    EXPECT_EQ(Exchange(m_device, "UE").messageId, 235);
}

// As an update that did not complete leaves it: the boot loader runs from the
// start, answers no login and takes an image only after an announcement.
TEST(VirtualBootLoaderRestart, DevicePluggedInWithItsBootLoaderRunningTakesOnlyUpdateCommands) {
    CWardpostProfile profile = DeviceWithBootLoader();
    // The device starts already in its boot loader, as though a previous update had not finished.
    profile.inBootLoader = true;
    CVirtualWardpost device(profile);
    EXPECT_TRUE(device.InBootLoader());
    // The application's SR gets no answer, even after a full second.
    Send(device, "SR");
    device.AdvanceTime(1000);
    EXPECT_TRUE(device.TakeDueBytes().empty());
    const CAnswer connect = Exchange(device, "UC");
    EXPECT_EQ(connect.messageId, 232);
    EXPECT_EQ(connect.payload.size(), 28u);
    EXPECT_TRUE(device.IsAttached());
    // Without a US announcement, the data is refused and flash stays empty.
    EXPECT_EQ(Exchange(device, "UD  00001000 01").messageId, kErrorReportId);
    EXPECT_TRUE(device.Flash().empty());
}

TEST_F(VirtualBootLoaderTest, IgnoresEverythingButTheUpdateCommands) {
    // The queued drop shows which requests count as accepted: none of the four below takes it.
    m_device.InjectFault(CFault::DropAnswer());
    // UA is also ignored here, although the application answers it.
    for (const char* text : {"SR", "PR 260", "WC", "UA"}) {
        Send(m_device, text);
    }
    m_device.AdvanceTime(1000);
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    // The fault is still waiting for a request the boot loader takes.
    Send(m_device, "UC");
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    // Once the drop is used up, UC is answered again.
    EXPECT_EQ(Exchange(m_device, "UC").messageId, 232);
}

TEST_F(VirtualBootLoaderTest, FaultsHitItsAnswersToo) {
    // With the fixture's zero latency, the answer comes exactly 400 ms after the UC.
    m_device.InjectFault(CFault::AnswerLate(400));
    Send(m_device, "UC");
    m_device.AdvanceTime(399);
    EXPECT_TRUE(m_device.TakeDueBytes().empty());
    m_device.AdvanceTime(1);
    EXPECT_EQ(ParseAnswers(m_device.TakeDueBytes()).size(), 1u);

    // The refusal replaces the UD answer and stops the write.
    m_device.InjectFault(CFault::DeviceErrorReport(5, 0x1234));
    const CAnswer refused = Exchange(m_device, "UD  00001000 01");
    EXPECT_EQ(refused.messageId, kErrorReportId);
    EXPECT_TRUE(m_device.Flash().empty());  // a refused request writes nothing

    // After the disconnect, time alone does not bring the device back, even after 10 s. Only
    // Reattach does, and it returns in the boot loader.
    m_device.InjectFault(CFault::Disconnect());
    Send(m_device, "UE");
    EXPECT_FALSE(m_device.IsAttached());
    m_device.AdvanceTime(10'000);
    EXPECT_FALSE(m_device.IsAttached());
    m_device.Reattach();
    EXPECT_TRUE(m_device.InBootLoader());
}

}  // namespace
}  // namespace tarvik::sim::test
