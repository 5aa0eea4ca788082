/*
 * Drives the tool against a simulated device on a CVirtualBench and checks the commands that clock
 * and settings writes send and what the device then holds. A parameter write is "PW", the
 * parameter number in hex, and four value bytes most significant first. SetFeatures queues the
 * service password and an edit callback for the host to apply to the controls, then presses Set
 * and runs the bench. A version 4 device gets only the feature word and the pulse width, while the
 * default bench writes all six parameters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Commands = std::vector<std::string>;
using Messages = std::vector<std::string>;

// The twelve feature check boxes, bit 0 first.
constexpr std::array<int CDeviceFields::*, 12> kFeatureBoxes = {
    &CDeviceFields::m_beaconSensor,   &CDeviceFields::m_radarSensor,
    &CDeviceFields::m_infraredSensor, &CDeviceFields::m_keySensor,
    &CDeviceFields::m_beaconAlwaysOn, &CDeviceFields::m_radarAndInfrared,
    &CDeviceFields::m_out2Pulsed,     &CDeviceFields::m_eventsReadout,
    &CDeviceFields::m_showLeds,       &CDeviceFields::m_feature9,
    &CDeviceFields::m_feature10,      &CDeviceFields::m_feature11,
};

// The default profile with only the software version changed.
sim::CWardpostProfile DeviceWithVersion(std::uint8_t softwareVersion) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.softwareVersion = softwareVersion;
    return profile;
}

// Commands sent after the first `skip`.
// Presses the features Set button with the controls edited as `edit` says
// and the service password typed at the password question.
template <typename Edit>
void SetFeatures(CVirtualBench& bench, Edit edit) {
    // Answers the password question with the service password, so that the writes go ahead.
    bench.host.typedPasswords = {"#k7p=w"};
    bench.host.editControls = edit;
    bench.SetFeaturesFromControls();
    bench.Run(500);
}

// Year, month, day and hour are list positions, while minutes and seconds are typed text. In the
// cases below the year is 2010 plus the index and the month and day are the index plus one, so
// {14, 2, 4, 7, "9", "30"} gives 2024-03-05 07:09:30.
struct ClockCase {
    int yearIndex;
    int monthIndex;
    int dayIndex;
    int hourIndex;
    std::string minutes;
    std::string seconds;
    std::string command;
    sim::CClockFields deviceClock;
};

// Lets the test framework name each case by its command text in its output.
void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.command;
}

class ClockSetTest : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockSetTest, SendsTheClockFieldsAndTheDeviceTakesThem) {
    const ClockCase& c = GetParam();
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    bench.TypeClock(c.yearIndex, c.monthIndex, c.dayIndex, c.hourIndex, c.minutes, c.seconds);
    bench.SetClockFromControls();
    bench.Run(100);

    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Messages{});
    EXPECT_EQ(bench.host.errors, Messages{});
    EXPECT_EQ(bench.SentCommandsAfter(before), Commands{c.command});
    EXPECT_EQ(bench.device.Clock(), c.deviceClock);
    // Nothing is read back: the window keeps what the user entered.
    EXPECT_EQ(bench.session.Fields().m_minutes, c.minutes);
    EXPECT_EQ(bench.session.Fields().m_seconds, c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ClockSetTest,
    testing::Values(
        ClockCase{14, 2, 4, 7, "9", "30", "TS 2024 03 05 1 07 09 30", {2024, 3, 5, 1, 7, 9, 30}},
        ClockCase{
            30, 11, 30, 23, "59", "59", "TS 2040 12 31 1 23 59 59", {2040, 12, 31, 1, 23, 59, 59}},
        ClockCase{0, 0, 0, 0, "", "7x", "TS 2010 01 01 1 00 00 07", {2010, 1, 1, 1, 0, 0, 7}},
        ClockCase{
            14, 1, 28, 12, "00", "05", "TS 2024 02 29 1 12 00 05", {2024, 2, 29, 1, 12, 0, 5}}));

struct FeatureWordCase {
    std::uint32_t boxes;
    std::string command;
};

void PrintTo(const FeatureWordCase& c, std::ostream* out) {
    *out << c.command;
}

class FeatureWordWriteTest : public testing::TestWithParam<FeatureWordCase> {};

// Bit n of boxes sets the nth box of kFeatureBoxes. The word's four bytes go out most significant
// first, so 0x5A5 is sent as "00 00 05 a5".
TEST_P(FeatureWordWriteTest, PacksTheBoxesMostSignificantByteFirst) {
    CVirtualBench bench(DeviceWithVersion(4));
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    SetFeatures(bench, [&] {
        for (std::size_t bit = 0; bit < kFeatureBoxes.size(); ++bit) {
            bench.session.Fields().*kFeatureBoxes[bit] = (GetParam().boxes >> bit) & 1u ? 1 : 0;
        }
    });

    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Messages{});
    // Version 4 keeps only the feature word and the pulse width.
    EXPECT_EQ(bench.SentCommandsAfter(before),
              (Commands{GetParam().command, "PW 251 00 00 03 e8"}));
    EXPECT_EQ(bench.device.Parameters().at(0x260), GetParam().boxes);
    // Version 4 does not write the sensor pause, so the 500 the device holds stays.
    EXPECT_EQ(bench.device.Parameters().at(0x232), 500u);  // untouched
}

INSTANTIATE_TEST_SUITE_P(Words, FeatureWordWriteTest,
                         testing::Values(FeatureWordCase{0x000, "PW 260 00 00 00 00"},
                                         FeatureWordCase{0x081, "PW 260 00 00 00 81"},
                                         FeatureWordCase{0xFFF, "PW 260 00 00 0f ff"},
                                         FeatureWordCase{0x800, "PW 260 00 00 08 00"},
                                         FeatureWordCase{0x5A5, "PW 260 00 00 05 a5"}));

TEST(ParameterWrite, PulseWidthIsWrittenAsEntered) {
    struct PulseCase {
        std::string entered;
        std::uint32_t width;
        std::string command;
    };
    // "0777" is read as decimal 777 (0x309), not octal, and the window's pulse width takes the
    // same value.
    for (const PulseCase& c : {PulseCase{"500", 500, "PW 251 00 00 01 f4"},
                               PulseCase{"10000", 10000, "PW 251 00 00 27 10"},
                               PulseCase{"0777", 777, "PW 251 00 00 03 09"}}) {
        CVirtualBench bench(DeviceWithVersion(4));
        ASSERT_TRUE(bench.LogIn());
        SetFeatures(bench, [&] { bench.session.Fields().m_out2PulseWidth = c.entered; });
        EXPECT_EQ(bench.SentCommands().back(), c.command);
        EXPECT_EQ(bench.session.Fields().m_pulseWidth, static_cast<std::int32_t>(c.width));
        EXPECT_EQ(bench.device.Parameters().at(0x251), c.width);
    }
}

TEST(ParameterWrite, VersionFiveWritesAllSixParametersInOrder) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    SetFeatures(bench, [&] {
        bench.session.Fields().m_out2PulseWidth = "500";
        bench.session.Fields().m_sensorBlinkCount = 10;
        bench.session.Fields().m_sensorPause = 10000;
        bench.session.Fields().m_keyBlinkCount = 10;
        bench.session.Fields().m_keyBlinkPause = 100;
    });

    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Messages{});
    // The order is 260, 234, 232, 235, 233, 251. The 0x87 feature word is bits 0, 1, 2 and 7: the
    // beacon, radar and infrared sensors and events readout. 10000 is 0x2710, and 100 is 0x64.
    EXPECT_EQ(bench.SentCommandsAfter(before),
              (Commands{"PW 260 00 00 00 87", "PW 234 00 00 00 0a", "PW 232 00 00 27 10",
                        "PW 235 00 00 00 0a", "PW 233 00 00 00 64", "PW 251 00 00 01 f4"}));
    const std::map<std::uint32_t, std::uint32_t> written = {
        {0x260, 0x87}, {0x234, 10}, {0x232, 10000}, {0x235, 10}, {0x233, 100}, {0x251, 500}};
    // The whole map is compared, so no other parameter was written.
    EXPECT_EQ(bench.device.Parameters(), written);
}

TEST(ParameterWrite, TimeoutKeepsWhatWasWrittenAndSendsNoMore) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    bench.host.typedPasswords = {"#k7p=w"};
    bench.host.editControls = [&] { bench.session.Fields().m_sensorPause = 9000; };
    bench.device.InjectFault(sim::CFault::AnswerLate(0));  // PW 260
    bench.device.InjectFault(sim::CFault::AnswerLate(0));  // PW 234
    // The first two requests are answered at once, and the third gets no answer, which ends the
    // action with the timeout message before 235 is sent.
    bench.device.InjectFault(sim::CFault::DropAnswer());   // PW 232
    bench.SetFeaturesFromControls();
    bench.Run(2000);

    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(bench.host.messages, Messages{"Action terminated due to USB interface timeout"});
    EXPECT_EQ(bench.SentCommandsAfter(before),
              (Commands{"PW 260 00 00 00 87", "PW 234 00 00 00 03", "PW 232 00 00 23 28"}));
    // 9000 is 0x2328, as sent in the third command.
    EXPECT_EQ(bench.device.Parameters().at(0x232), 9000u);  // carried out, never answered
    EXPECT_EQ(bench.device.Parameters().at(0x235), 2u);     // never sent
}

}  // namespace
}  // namespace tarvik::test
