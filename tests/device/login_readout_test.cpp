/*
 * Drives a login against a simulated device through CVirtualBench and checks what the readout
 * leaves in the session: the commands sent and their order, the field view, the typed device state
 * and any host messages. Each test builds a device profile, may queue faults for chosen requests,
 * calls LogIn, and then inspects bench.session, bench.host and the sent commands. Parameterized
 * suites vary software version, serial bytes, clock values, battery level, the feature word,
 * fitted sensors and wrong answer ids. Plain tests cover timeout, pulse width byte order, password
 * readout and the typed state. CheckedBoxes and CheckBoxes translate between the twelve feature
 * check boxes and one bit word.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "device/field_view.h"
#include "support/local_time_of.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Commands = std::vector<std::string>;
using Messages = std::vector<std::string>;

// Commands a full login sends, in order, for software versions 5 and 0x42; versions 3 and 4 stop
// or skip earlier, as the version suite shows. A request index used with FaultOnRequest is a
// position in this list, so index 4 is WC.
const Commands kFullReadout = {"SR",     "VR", "BS",     "TG",     "WC",     "WG",     "PR 260",
                               "PR 251", "WH", "PR 232", "PR 234", "PR 233", "PR 235", "PG"};

// The twelve feature check boxes, bit 0 first.
constexpr std::array<int CDeviceFields::*, 12> kFeatureBoxes = {
    &CDeviceFields::m_beaconSensor,   &CDeviceFields::m_radarSensor,
    &CDeviceFields::m_infraredSensor, &CDeviceFields::m_keySensor,
    &CDeviceFields::m_beaconAlwaysOn, &CDeviceFields::m_radarAndInfrared,
    &CDeviceFields::m_out2Pulsed,     &CDeviceFields::m_eventsReadout,
    &CDeviceFields::m_showLeds,       &CDeviceFields::m_feature9,
    &CDeviceFields::m_feature10,      &CDeviceFields::m_feature11,
};

// Packs the boxes into one word, box i into bit i, and flags any box holding something other than
// 0 or 1 while still counting it as checked. Example: beacon, radar, infrared and events readout
// checked give bits 0, 1, 2 and 7, which is 0x087.
std::uint32_t CheckedBoxes(const CTarvikSession& session) {
    std::uint32_t word = 0;
    for (std::size_t bit = 0; bit < kFeatureBoxes.size(); ++bit) {
        const int box = session.Fields().*kFeatureBoxes[bit];
        EXPECT_TRUE(box == 0 || box == 1) << "bit " << bit << " holds " << box;
        word |= static_cast<std::uint32_t>(box != 0) << bit;
    }
    return word;
}

// Inverse of CheckedBoxes: box i gets bit i of word, and bits 12 and above are ignored. Tests
// preset the opposite of what they expect, so a box the login never writes fails the check.
void CheckBoxes(CTarvikSession& session, std::uint32_t word) {
    for (std::size_t bit = 0; bit < kFeatureBoxes.size(); ++bit) {
        session.Fields().*kFeatureBoxes[bit] = (word >> bit) & 1u ? 1 : 0;
    }
}

// Lets the device answer `index` requests as usual and hits the next one with the fault.
void FaultOnRequest(sim::CVirtualWardpost& device, int index, sim::CFault fault) {
    // Each request takes the next queued fault, so `index` faults that answer with no delay are
    // spent by the requests before the target one. With index 0 the first request gets the real
    // fault.
    for (int i = 0; i < index; ++i) {
        device.InjectFault(sim::CFault::AnswerLate(0));
    }
    device.InjectFault(std::move(fault));
}

// Presses Login and gives the whole readout time to finish.
TEST(LoginReadout, ReadsEveryFieldOfTheDevice) {
    CVirtualBench bench;
    // Host local time is what the destination file name at the end is built from.
    bench.host.localTime = LocalTimeOf(2024, 1, 31, 15, 45, 2);
    // Set beforehand so the check below proves the login clears it.
    bench.session.Fields().m_eventsRead = true;
    bench.LogIn();

    const CTarvikSession& s = bench.session;
    EXPECT_TRUE(bench.Idle());
    // A full readout sends all fourteen commands and, at 85 % charge, shows no message.
    EXPECT_EQ(bench.SentCommands(), kFullReadout);
    EXPECT_EQ(bench.host.messages, Messages{});
    EXPECT_TRUE(s.Fields().m_loggedIn);
    EXPECT_FALSE(s.Fields().m_eventsRead);
    EXPECT_TRUE(s.Fields().m_countersRead);
    EXPECT_EQ(s.Fields().m_serialNumber, "WD004711");
    EXPECT_EQ(s.Fields().m_softwareVersionNumber, 5);
    EXPECT_EQ(s.Fields().m_softwareVersion, "0x05");
    EXPECT_EQ(s.Fields().m_hardwareVersion, "0x02");
    EXPECT_EQ(s.Fields().m_batteryVoltage, "3.456 V");
    EXPECT_EQ(s.Fields().m_batteryLevel, "85 %");
    // 31 January 2024, 15:45:02
    EXPECT_EQ(s.Fields().m_yearIndex, 14);
    // Rows count from zero. The year row is the year counted from 2010, so 2024 is row 14. January
    // is month row 0 and the 31st is day row 30. The hour row equals the hour.
    EXPECT_EQ(s.Fields().m_monthIndex, 0);
    EXPECT_EQ(s.Fields().m_dayIndex, 30);
    EXPECT_EQ(s.Fields().m_hourIndex, 15);
    EXPECT_EQ(s.Fields().m_minutes, "45");
    EXPECT_EQ(s.Fields().m_seconds, "02");
    EXPECT_EQ(s.Fields().m_countBeacons, "70123");
    EXPECT_EQ(s.Fields().m_countOthers, "7");
    // The total is the device's own sum over all counters, not beacons plus others: 70123 + 7 is
    // not 72501.
    EXPECT_EQ(s.Fields().m_countTotal, "72501");
    EXPECT_EQ(CheckedBoxes(s), 0x087u);
    EXPECT_EQ(s.Fields().m_pulseWidth, 1000);
    // The pulse width is kept both as a number and as its decimal text.
    EXPECT_EQ(s.Fields().m_out2PulseWidth, "1000");
    EXPECT_EQ(s.Fields().m_sensorsFitted, 7u);
    EXPECT_EQ(s.Fields().m_sensorPause, 500u);
    EXPECT_EQ(s.Fields().m_sensorBlinkCount, 3u);
    EXPECT_EQ(s.Fields().m_keyBlinkPause, 400u);
    EXPECT_EQ(s.Fields().m_keyBlinkCount, 2u);
    EXPECT_EQ(s.Passwords().m_devicePassword, "wardp0st");
    // The file name joins the serial number with the host local time as yyyymmdd_hhmmss. WD004711
    // and 2024-01-31 15:45:02 give WD004711_20240131_154502.txt.
    EXPECT_EQ(s.Fields().m_destinationFile, "WD004711_20240131_154502.txt");
}

// One software version, the commands its login sends, whether the host enables the blink fields,
// and the four blink values the session ends with.
struct VersionCase {
    std::uint8_t softwareVersion;
    Commands sent;
    bool blinkFieldsEditable;
    std::array<std::uint32_t, 4> blinkFields;  // sensor blink, sensor pause, key blink, key pause
};

// Names each generated case by its version so a failure says which one broke. int{} prints the
// byte as a number rather than as a character.
void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << "version " << int{c.softwareVersion};
}

class LoginVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(LoginVersionTest, SoftwareVersionDecidesTheStepsAndTheBlinkFields) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.softwareVersion = GetParam().softwareVersion;
    CVirtualBench bench(profile);
    // Left over from an earlier device; the version answer resets them.
    bench.session.Fields().m_sensorBlinkCount = 9;
    bench.session.Fields().m_sensorPause = 9;
    bench.session.Fields().m_keyBlinkCount = 9;
    bench.session.Fields().m_keyBlinkPause = 9;
    // reset() empties the optional, so the check below proves the login set it in every case, true
    // or false.
    bench.host.blinkFieldsEditable.reset();
    bench.LogIn();

    EXPECT_TRUE(bench.Idle());
    EXPECT_TRUE(bench.session.Fields().m_loggedIn);
    EXPECT_EQ(bench.SentCommands(), GetParam().sent);
    EXPECT_EQ(bench.host.blinkFieldsEditable, GetParam().blinkFieldsEditable);
    const std::array<std::uint32_t, 4> blink = {
        bench.session.Fields().m_sensorBlinkCount, bench.session.Fields().m_sensorPause,
        bench.session.Fields().m_keyBlinkCount, bench.session.Fields().m_keyBlinkPause};
    EXPECT_EQ(blink, GetParam().blinkFields);
}

// Version 3 stops after VR. Version 4 skips the four PR 23x blink reads, leaving the blink fields
// at zero and not editable. Versions 5 and 0x42 read everything and enable the fields.
INSTANTIATE_TEST_SUITE_P(Versions, LoginVersionTest,
                         testing::Values(VersionCase{3, {"SR", "VR"}, false, {0, 0, 0, 0}},
                                         VersionCase{4,
                                                     {"SR", "VR", "BS", "TG", "WC", "WG", "PR 260",
                                                      "PR 251", "WH", "PG"},
                                                     false,
                                                     {0, 0, 0, 0}},
                                         VersionCase{5, kFullReadout, true, {3, 500, 2, 400}},
                                         VersionCase{0x42, kFullReadout, true, {3, 500, 2, 400}}));

TEST(LoginReadout, VersionThreeKeepsEveryLaterFieldAndClearsTheSensorBoxes) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.softwareVersion = 3;
    CVirtualBench bench(profile);
    CTarvikSession& s = bench.session;
    s.Fields().m_batteryVoltage = "3.300 V";
    s.Fields().m_batteryLevel = "50 %";
    s.Fields().m_yearIndex = 5;
    s.Fields().m_minutes = "12";
    s.Fields().m_counterValues[0] = 99;
    s.Fields().m_countBeacons = "99";
    s.Fields().m_pulseWidth = 700;
    s.Fields().m_out2PulseWidth = "700";
    s.Passwords().m_devicePassword = "oldpass";
    // All twelve boxes checked, so the clearing caused by no known sensors shows in the result.
    CheckBoxes(s, 0xFFF);
    bench.LogIn();

    EXPECT_TRUE(s.Fields().m_loggedIn);
    EXPECT_EQ(s.Fields().m_serialNumber, "WD004711");
    EXPECT_EQ(s.Fields().m_softwareVersion, "0x03");
    EXPECT_EQ(s.Fields().m_batteryVoltage, "3.300 V");
    EXPECT_EQ(s.Fields().m_batteryLevel, "50 %");
    EXPECT_EQ(s.Fields().m_yearIndex, 5);
    EXPECT_EQ(s.Fields().m_minutes, "12");
    EXPECT_EQ(s.Fields().m_counterValues[0], 99u);
    EXPECT_EQ(s.Fields().m_countBeacons, "99");
    // The counters were not read in this login, so the flag is false even though the old counter
    // values stay.
    EXPECT_FALSE(s.Fields().m_countersRead);
    EXPECT_EQ(s.Fields().m_pulseWidth, 700);
    EXPECT_EQ(s.Fields().m_out2PulseWidth, "700");
    // Version 3 does not read the fitted sensors, so none are known. That is what clears the
    // sensor boxes checked below.
    EXPECT_EQ(s.Fields().m_sensorsFitted, 0u);
    // The password of a device read before is forgotten; this one reports none.
    EXPECT_EQ(s.Passwords().m_devicePassword, "");
    // No sensor is known to be fitted: beacon, radar, infrared, always on and
    // combined are cleared; the other boxes stay.
    EXPECT_EQ(CheckedBoxes(s), 0xFC8u);
}

struct SerialCase {
    std::string deviceSerial;
    std::string shown;
};

void PrintTo(const SerialCase& c, std::ostream* out) {
    *out << c.shown;
}

class SerialNumberTest : public testing::TestWithParam<SerialCase> {};

TEST_P(SerialNumberTest, ShowsLettersAndDigitsUpToTheFirstZeroByte) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.serialNumber = GetParam().deviceSerial;
    CVirtualBench bench(profile);
    bench.LogIn();
    EXPECT_TRUE(bench.session.Fields().m_loggedIn);
    EXPECT_EQ(bench.session.Fields().m_serialNumber, GetParam().shown);
}

// Each byte that is not an ASCII letter or digit becomes one '?', so a two-byte character gives
// two. A zero byte ends the serial, and a leading zero byte leaves it empty.
INSTANTIATE_TEST_SUITE_P(Serials, SerialNumberTest,
                         testing::Values(SerialCase{"AB12-X7Z", "AB12?X7Z"},
                                         SerialCase{std::string("AB") + '\0' + "2X7Z9", "AB"},
                                         SerialCase{std::string(1, '\0') + "B12X7Z9", ""},
                                         SerialCase{"az09AZ ~", "az09AZ??"},
                                         SerialCase{std::string("\xC3\xA9\x7F\x01\xFF") + "abc",
                                                    "?????abc"}));

// Clock the device reports, with the rows and texts the window should select for it.
struct ClockCase {
    sim::CClockFields deviceClock;
    int yearIndex;
    int monthIndex;
    int dayIndex;
    int hourIndex;
    std::string minutes;
    std::string seconds;
};

// Prints year, month, date, hours, minutes and seconds of the device clock. No other clock field
// is printed.
void PrintTo(const ClockCase& c, std::ostream* out) {
    const sim::CClockFields& k = c.deviceClock;
    *out << k.year << "-" << int{k.month} << "-" << int{k.date} << " " << int{k.hours} << ":"
         << int{k.minutes} << ":" << int{k.seconds};
}

class ClockReadoutTest : public testing::TestWithParam<ClockCase> {};

// The device answers a clock out of its calendar range as it holds it.
TEST_P(ClockReadoutTest, ClampsTheDeviceClockToTheSelectableRows) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.clock = GetParam().deviceClock;
    CVirtualBench bench(profile);
    bench.LogIn();
    const ClockCase& c = GetParam();
    EXPECT_TRUE(bench.session.Fields().m_loggedIn);
    EXPECT_EQ(bench.session.Fields().m_yearIndex, c.yearIndex);
    EXPECT_EQ(bench.session.Fields().m_monthIndex, c.monthIndex);
    EXPECT_EQ(bench.session.Fields().m_dayIndex, c.dayIndex);
    EXPECT_EQ(bench.session.Fields().m_hourIndex, c.hourIndex);
    EXPECT_EQ(bench.session.Fields().m_minutes, c.minutes);
    EXPECT_EQ(bench.session.Fields().m_seconds, c.seconds);
}

// Year row is the year minus 2010, clamped to 0..30, so 2005 gives 0 and 2099 gives 30. Month and
// day rows are the value minus one, clamped to 0..11 and 0..30. Hours clamp to 23, and minutes and
// seconds clamp to 59, shown as two digits. Example: month 0, date 0, hours 30, minutes 75,
// seconds 60 give rows 0, 0 and 23 and texts 59, 59.
INSTANTIATE_TEST_SUITE_P(
    Clocks, ClockReadoutTest,
    testing::Values(ClockCase{{2005, 6, 15, 3, 8, 5, 9}, 0, 5, 14, 8, "05", "09"},
                    ClockCase{{2099, 6, 15, 3, 8, 5, 9}, 30, 5, 14, 8, "05", "09"},
                    ClockCase{{2010, 1, 1, 1, 0, 0, 0}, 0, 0, 0, 0, "00", "00"},
                    ClockCase{{2040, 12, 31, 1, 23, 59, 59}, 30, 11, 30, 23, "59", "59"},
                    ClockCase{{2024, 0, 0, 3, 30, 75, 60}, 14, 0, 0, 23, "59", "59"},
                    ClockCase{{2024, 13, 32, 3, 24, 60, 255}, 14, 11, 30, 23, "59", "59"},
                    ClockCase{{65535, 255, 255, 0, 255, 255, 255}, 30, 11, 30, 23, "59", "59"}));

// Battery values the device reports, with the texts and messages the host should show for them.
struct BatteryCase {
    std::uint16_t millivolts;
    std::uint8_t percent;
    std::string voltage;
    std::string level;
    Messages messages;
};

void PrintTo(const BatteryCase& c, std::ostream* out) {
    *out << c.voltage << ", " << c.level;
}

class BatteryReadoutTest : public testing::TestWithParam<BatteryCase> {};

TEST_P(BatteryReadoutTest, ShowsVoltageAndChargeAndWarnsWhenLow) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.batteryMillivolts = GetParam().millivolts;
    profile.batteryPercent = GetParam().percent;
    CVirtualBench bench(profile);
    bench.LogIn();
    EXPECT_TRUE(bench.session.Fields().m_loggedIn);  // a warning does not stop the readout
    EXPECT_EQ(bench.SentCommands(), kFullReadout);
    EXPECT_EQ(bench.session.Fields().m_batteryVoltage, GetParam().voltage);
    EXPECT_EQ(bench.session.Fields().m_batteryLevel, GetParam().level);
    EXPECT_EQ(bench.host.messages, GetParam().messages);
}

const std::string kReplaceSoon = "The batteries shold be replaced !";
const std::string kReplaceNow = "Please replace the batteries\n\n         IMMEDIATELY !";

// Millivolts and percent fall together across the cases. 21 % at 3.005 V gives no warning. 20 %
// and 11 % give the replace-soon message. 10 % and 0 give the replace-now one. The top case shows
// the voltage is the millivolts over 1000 with three decimals, and the percent is shown unclamped.
INSTANTIATE_TEST_SUITE_P(Levels, BatteryReadoutTest,
                         testing::Values(BatteryCase{3456, 85, "3.456 V", "85 %", {}},
                                         BatteryCase{3005, 21, "3.005 V", "21 %", {}},
                                         BatteryCase{3000, 20, "3.000 V", "20 %", {kReplaceSoon}},
                                         BatteryCase{2950, 11, "2.950 V", "11 %", {kReplaceSoon}},
                                         BatteryCase{2900, 10, "2.900 V", "10 %", {kReplaceNow}},
                                         BatteryCase{0, 0, "0.000 V", "0 %", {kReplaceNow}},
                                         BatteryCase{65535, 255, "65.535 V", "255 %", {}}));

// Feature word held by the device, and the boxes the login should leave checked.
struct FeatureWordCase {
    std::uint32_t deviceWord;
    std::uint32_t checkedBoxes;
};

void PrintTo(const FeatureWordCase& c, std::ostream* out) {
    *out << "0x" << std::hex << c.deviceWord;
}

class FeatureWordReadoutTest : public testing::TestWithParam<FeatureWordCase> {};

TEST_P(FeatureWordReadoutTest, EachOfTheLowTwelveBitsChecksItsBox) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    // Parameter 0x260 is the one the PR 260 request reads: the feature word.
    profile.parameters[0x260] = GetParam().deviceWord;
    CVirtualBench bench(profile);  // all three sensors fitted: the login clears nothing
    // Preset the opposite of the expected boxes so that every box has to change.
    CheckBoxes(bench.session, 0xFFF - GetParam().checkedBoxes);
    bench.LogIn();
    EXPECT_TRUE(bench.session.Fields().m_loggedIn);
    EXPECT_EQ(CheckedBoxes(bench.session), GetParam().checkedBoxes);
}

// One case per bit, plus words with high bits set. Only bits 0 to 11 count: 0x12345A5A gives
// 0xA5A, and 0xFFFFF001 gives 0x001.
INSTANTIATE_TEST_SUITE_P(
    Words, FeatureWordReadoutTest,
    testing::Values(FeatureWordCase{0xFFFFF001, 0x001}, FeatureWordCase{0x00000000, 0x000},
                    FeatureWordCase{0x00000FFF, 0xFFF}, FeatureWordCase{0x00000002, 0x002},
                    FeatureWordCase{0x00000004, 0x004}, FeatureWordCase{0x00000008, 0x008},
                    FeatureWordCase{0x00000010, 0x010}, FeatureWordCase{0x00000020, 0x020},
                    FeatureWordCase{0x00000040, 0x040}, FeatureWordCase{0x00000080, 0x080},
                    FeatureWordCase{0x00000100, 0x100}, FeatureWordCase{0x00000200, 0x200},
                    FeatureWordCase{0x00000400, 0x400}, FeatureWordCase{0x00000800, 0x800},
                    FeatureWordCase{0x12345A5A, 0xA5A}));

TEST(LoginReadout, PulseWidthIsReadMostSignificantByteFirst) {
    // 0x00012345 spans three bytes, so any other byte order would give a different number.
    for (const std::uint32_t width : {500u, 10000u, 0x00012345u}) {
        sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
        profile.parameters[0x251] = width;
        CVirtualBench bench(profile);
        bench.LogIn();
        EXPECT_EQ(bench.session.Fields().m_pulseWidth, static_cast<std::int32_t>(width));
        EXPECT_EQ(bench.session.Fields().m_out2PulseWidth, std::to_string(width));
    }
}

TEST(LoginReadout, PasswordIsTakenUpToTheFirstZeroByteAndMustBeEnteredAgain) {
    // Pairs of the password the device holds and the text the session should read from it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abcdefgh", "abcdefgh"},
        {"", ""},
        {"abcde", "abcde"},
        {std::string("ab") + '\0' + "defgh", "ab"},
    };
    for (const auto& [devicePassword, read] : cases) {
        sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
        profile.password = devicePassword;
        CVirtualBench bench(profile);
        // Stale state from an earlier device. The login must replace the password and withdraw the
        // acceptance.
        bench.session.Passwords().m_devicePassword = "previous";
        bench.session.Passwords().m_passwordAccepted = true;
        bench.LogIn();
        EXPECT_TRUE(bench.session.Fields().m_loggedIn);
        EXPECT_EQ(bench.session.Passwords().m_devicePassword, read);
        EXPECT_FALSE(bench.session.Passwords().m_passwordAccepted);
    }
}

// Fitted-sensor word the device reports, with the boxes left checked after login.
struct FittedCase {
    std::uint32_t sensorsFitted;
    std::uint32_t checkedBoxes;  // what is left of the device's feature word 0xFFF
};

void PrintTo(const FittedCase& c, std::ostream* out) {
    *out << "fitted " << c.sensorsFitted;
}

class SensorsFittedTest : public testing::TestWithParam<FittedCase> {};

TEST_P(SensorsFittedTest, LoginEndClearsTheBoxesOfMissingSensors) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.parameters[0x260] = 0xFFF;
    // Sensor bits are 1 beacon, 2 radar and 4 infrared, and only these count, so 0xFFFFFFF8 acts
    // as 0. A missing beacon clears boxes 0 and 4, a missing radar clears box 1, and a missing
    // infrared clears box 2. Box 5 needs both radar and infrared. Example: beacon only (1) clears
    // boxes 1, 2 and 5, leaving 0xFD9.
    profile.sensorsFitted = GetParam().sensorsFitted;
    CVirtualBench bench(profile);
    bench.LogIn();
    EXPECT_TRUE(bench.session.Fields().m_loggedIn);
    EXPECT_EQ(bench.session.Fields().m_sensorsFitted, GetParam().sensorsFitted);
    EXPECT_EQ(CheckedBoxes(bench.session), GetParam().checkedBoxes);
}

// Boxes: 0 beacon, 1 radar, 2 infrared, 4 always on, 5 radar and infrared.
INSTANTIATE_TEST_SUITE_P(Words, SensorsFittedTest,
                         testing::Values(FittedCase{7, 0xFFF},  // all fitted
                                         FittedCase{1, 0xFD9},  // beacon only
                                         FittedCase{6, 0xFEE},  // radar and infrared
                                         FittedCase{2, 0xFCA},  // radar only
                                         FittedCase{4, 0xFCC},  // infrared only
                                         FittedCase{5, 0xFDD},  // beacon and infrared
                                         FittedCase{0, 0xFC8}, FittedCase{0xFFFFFFF8, 0xFC8}));

// Which request gets an answer carrying another request's id, with the message shown and the
// serial the field holds afterwards.
struct WrongIdCase {
    const char* command;
    int requestIndex;
    std::uint8_t answerId;  // a known id, but not the request's
    const char* message;
    const char* serialAfter;
};

void PrintTo(const WrongIdCase& c, std::ostream* out) {
    *out << c.command;
}

class WrongAnswerIdTest : public testing::TestWithParam<WrongIdCase> {};

TEST_P(WrongAnswerIdTest, StopsTheReadoutAndLeavesTheUserLoggedOut) {
    const WrongIdCase& c = GetParam();
    CVirtualBench bench;
    FaultOnRequest(bench.device, c.requestIndex, sim::CFault::AnswerWithId(c.answerId));
    // The field-to-control refresh count must grow, so the window shows the failed state.
    const int refreshesBefore = bench.host.fieldsToControls;
    bench.LogIn();

    EXPECT_TRUE(bench.Idle());
    EXPECT_FALSE(bench.session.Fields().m_loggedIn);
    EXPECT_EQ(bench.host.messages, Messages{c.message});
    EXPECT_EQ(bench.SentCommands().back(), c.command);
    // Nothing is sent after the request whose answer was refused.
    EXPECT_EQ(bench.SentCommands().size(), static_cast<std::size_t>(c.requestIndex) + 1);
    EXPECT_GT(bench.host.fieldsToControls, refreshesBefore);
    // A refused SR leaves WD000000 in the serial field. Later failures keep the serial already
    // read.
    EXPECT_EQ(bench.session.Fields().m_serialNumber, c.serialAfter);
    // No destination file is offered after a failed login.
    EXPECT_EQ(bench.session.Fields().m_destinationFile, "---");

    // While logged out, every protected command must refuse with the login hint and send nothing,
    // as the count check after the loop confirms.
    const std::vector<std::function<void()>> commands = {
        [&] { bench.SetClockFromControls(); },   [&] { bench.session.ReadCounters(); },
        [&] { bench.session.ClearCounters(); },  [&] { bench.SetFeaturesFromControls(); },
        [&] { bench.session.ChangePassword(); },
    };
    for (const auto& command : commands) {
        bench.host.messages.clear();
        command();
        EXPECT_EQ(bench.host.messages, Messages{"Please do a Login first. "});
    }
    EXPECT_EQ(bench.SentCommands().size(), static_cast<std::size_t>(c.requestIndex) + 1);

    // The next login reads the device as usual.
    bench.host.messages.clear();
    // No fault is left queued, so this login runs through.
    bench.LogIn();
    EXPECT_TRUE(bench.session.Fields().m_loggedIn);
    EXPECT_EQ(bench.host.messages, Messages{});
}

// requestIndex is the command's position in kFullReadout. The message for PR 251 names PRW rather
// than PR.
INSTANTIATE_TEST_SUITE_P(
    Steps, WrongAnswerIdTest,
    testing::Values(WrongIdCase{"SR", 0, 17, "Illegal response to SR command", "WD000000"},
                    WrongIdCase{"VR", 1, 18, "Illegal response to VR command", "WD004711"},
                    WrongIdCase{"TG", 3, 1, "Illegal response to TG command", "WD004711"},
                    WrongIdCase{"PR 260", 6, 2, "Illegal response to PR command", "WD004711"},
                    WrongIdCase{"PR 251", 7, 105, "Illegal response to PRW command", "WD004711"},
                    // Another answer read as the battery, the sensors, a blink
                    // setting or the password would show wrong values as the
                    // device's, and shift every later answer by a step.
                    WrongIdCase{"BS", 2, 2, "Illegal response to BS command", "WD004711"},
                    WrongIdCase{"WH", 8, 2, "Illegal response to WH command", "WD004711"},
                    WrongIdCase{"PR 232", 9, 2, "Illegal response to PR command", "WD004711"},
                    WrongIdCase{"PG", 13, 2, "Illegal response to PG command", "WD004711"}));

TEST(LoginReadout, TimeoutLeavesTheUserLoggedOutWithTheValuesReadSoFar) {
    CVirtualBench bench;
    // Index 4 is WC in kFullReadout. Its answer never arrives.
    FaultOnRequest(bench.device, 4, sim::CFault::DropAnswer());  // WC
    bench.LogIn();
    // Runs the bench long enough for the request to time out.
    bench.Run(1000);
    EXPECT_TRUE(bench.Idle());
    EXPECT_FALSE(bench.session.Fields().m_loggedIn);
    EXPECT_EQ(bench.host.messages, Messages{"Action terminated due to USB interface timeout"});
    EXPECT_EQ(bench.SentCommands(), (Commands{"SR", "VR", "BS", "TG", "WC"}));
    // BS was answered before WC, so its voltage stays. The beacon count shows 0 rather than the
    // device's 70123, since it comes no earlier than the dropped WC.
    EXPECT_EQ(bench.session.Fields().m_batteryVoltage, "3.456 V");
    EXPECT_EQ(bench.session.Fields().m_countBeacons, "0");
}

// The typed state holds what the device said, by name and in its own units;
// the window's view shows the same.
TEST(LoginReadout, FillsTheTypedDeviceState) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.hardwareVersion = 0x21;
    profile.batteryMillivolts = 3071;
    profile.batteryPercent = 64;
    // The value after the date is not part of CDeviceClock, as the expected clock below shows.
    profile.clock = {2031, 7, 19, 1, 22, 8, 3};
    // Eight counters: beacons first, cover sixth, others last. Their sum is 28 + 0xFFFFFFFF, which
    // wraps modulo 2^32 to 27.
    profile.counters = {1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFFu};
    profile.parameters[0x260] = 0x00FFF0A1;  // bits above 11 are not kept
    profile.parameters[0x251] = 2500;
    profile.parameters[0x234] = 4;
    profile.parameters[0x232] = 300;
    profile.parameters[0x235] = 6;
    profile.parameters[0x233] = 900;
    // No radar is fitted, so box 5 is cleared.
    profile.sensorsFitted = kBeaconFitted | kInfraredFitted;
    CVirtualBench bench(profile);
    // ASSERT because every check below needs a finished login.
    ASSERT_TRUE(bench.LogIn());

    const CDeviceState& device = bench.session.Device();
    EXPECT_EQ(device.serialNumber, "WD004711");
    EXPECT_EQ(device.softwareVersion, 5);
    EXPECT_EQ(device.hardwareVersion, 0x21);
    EXPECT_EQ(device.batteryMillivolts, 3071u);
    EXPECT_EQ(device.batteryPercent, 64u);
    EXPECT_EQ(device.clock, (CDeviceClock{2031, 7, 19, 22, 8, 3}));
    EXPECT_EQ(device.counters.beacons, 1u);
    EXPECT_EQ(device.counters.cover, 6u);
    EXPECT_EQ(device.counters.others, 0xFFFFFFFFu);
    EXPECT_EQ(device.counters.Total(), 27u);  // wraps as the device's sum does
    // Bit 0 (beacon) and bit 7 (events readout) kept; bit 5 (radar and
    // infrared) cleared: the device has no radar.
    EXPECT_EQ(device.settings.features.Word(), 0x081u);
    EXPECT_TRUE(device.settings.features.Has(EFeature::EventsReadout));
    // In the order of the profile: pulse width from 0x251, then 0x234, 0x232, 0x235 and 0x233.
    EXPECT_EQ(device.settings.parameters, (CDeviceParameters{2500, 4, 300, 6, 900}));
    EXPECT_EQ(device.sensorsFitted, kBeaconFitted | kInfraredFitted);

    const CDeviceFields& view = bench.session.Fields();
    EXPECT_EQ(view.m_hardwareVersion, "0x21");
    EXPECT_EQ(view.m_batteryVoltage, "3.071 V");
    EXPECT_EQ(view.m_batteryLevel, "64 %");
    EXPECT_EQ(view.m_countTotal, "27");
    // Converting the view back must give the same typed values, so the two cannot drift apart.
    EXPECT_EQ(FeatureWordOf(view), device.settings.features);
    EXPECT_EQ(FeatureSettingsOf(view), device.settings);
    EXPECT_EQ(ClockOf(view), device.clock);
}

}  // namespace
}  // namespace tarvik::test
