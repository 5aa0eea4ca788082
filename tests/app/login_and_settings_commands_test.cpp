/*
 * Tests login and the settings commands (clock set, counters readout and clear, features set,
 * password) on a virtual bench. The cases cover refusals before login, a login with no device or
 * while another sequence runs, and range checks on clock and feature input, where the first
 * failing check in a fixed order is the one reported. They also cover the counters clear guards,
 * the password prompt, and the typed-input path through Given used by a front end without
 * controls. Each test checks the messages shown, the commands sent after a recorded count, and
 * whether the controls were read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "device/field_view.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Commands = std::vector<std::string>;
using Messages = std::vector<std::string>;
using Command = CCommandOutcome (*)(CVirtualBench& bench);

// The trailing space is part of the message the session shows.
const std::string kLoginFirst = "Please do a Login first. ";
// Queued as the host's typed answer whenever a test lets a password prompt succeed.
const std::string kServicePassword = "#k7p=w";

// Builds a device with a given software version and feature word; the version decides whether
// blink settings are checked and written.
sim::CWardpostProfile Device(std::uint8_t softwareVersion, std::uint32_t featureWord) {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.softwareVersion = softwareVersion;
    profile.parameters[0x260] = featureWord;
    return profile;
}

// These lambdas capture nothing, so they convert to the plain function pointer Command.
const Command kSetClock = [](CVirtualBench& b) { return b.SetClockFromControls(); };
const Command kSetFeatures = [](CVirtualBench& b) { return b.SetFeaturesFromControls(); };

struct NamedCommand {
    const char* name;
    Command command;
};

void PrintTo(const NamedCommand& c, std::ostream* out) {
    *out << c.name;
}

class BeforeLoginTest : public testing::TestWithParam<NamedCommand> {};

// A password and a Yes are queued so that a command that got past the login check would run on.
// The unused password and the empty confirmations prove nothing was asked.
TEST_P(BeforeLoginTest, AsksForALoginAndDoesNothingElse) {
    CVirtualBench bench;
    bench.host.typedPasswords = {kServicePassword};
    bench.host.confirmAnswers = {true};
    const CCommandOutcome outcome = GetParam().command(bench);
    bench.Run(100);
    EXPECT_EQ(outcome.refusal, ERefusal::NotLoggedIn);
    EXPECT_EQ(outcome.message, kLoginFirst);
    EXPECT_EQ(bench.host.messages, Messages{kLoginFirst});
    EXPECT_EQ(bench.SentCommands(), Commands{});
    EXPECT_TRUE(bench.host.confirmations.empty());
    EXPECT_EQ(bench.host.typedPasswords.size(), 1u);  // no password question
    // The controls are not even read before the login check.
    EXPECT_EQ(bench.host.controlsToFields, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BeforeLoginTest,
    testing::Values(
        NamedCommand{"ClockSet", kSetClock},
        NamedCommand{"CountersReadout", [](CVirtualBench& b) { return b.session.ReadCounters(); }},
        NamedCommand{"CountersClear", [](CVirtualBench& b) { return b.session.ClearCounters(); }},
        NamedCommand{"FeaturesSet", kSetFeatures},
        NamedCommand{"Password", [](CVirtualBench& b) { return b.session.ChangePassword(); }}));

TEST(Login, WithoutDeviceSaysSoAndKeepsTheLoginState) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    // The device leaves the bus while answering the counters readout.
    bench.device.InjectFault(sim::CFault::Disconnect());
    bench.session.ReadCounters();
    bench.Run(1500);
    ASSERT_FALSE(bench.device.IsAttached());
    bench.host.messages.clear();
    const std::size_t before = bench.SentCommands().size();

    bench.session.Login();
    bench.Run(100);
    EXPECT_EQ(bench.host.messages, Messages{"No USB device connected."});
    EXPECT_EQ(bench.SentCommands().size(), before);
    // Login with no device shows only a message, sends nothing, and leaves the earlier login state
    // standing.
    EXPECT_TRUE(bench.session.Fields().m_loggedIn);

    // Coming back is a new connection: everything must be read again.
    bench.device.Reattach();
    bench.Run(100);
    // The reattach clears both the login and the counters-read flag.
    EXPECT_FALSE(bench.session.Fields().m_loggedIn);
    EXPECT_FALSE(bench.session.Fields().m_countersRead);
}

TEST(Login, WhileAnotherSequenceRunsLogsOutAndLetsTheOtherFinish) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    bench.session.ReadCounters();
    bench.session.Login();
    // The login state is dropped at once, even though the engine refuses to start sequence 0 while
    // sequence 3 runs.
    EXPECT_FALSE(bench.session.Fields().m_loggedIn);
    EXPECT_EQ(bench.host.messages,
              Messages{"Sequence 3 is active.\nSequence 0 not started\n"
                       "Reading the counters is under way: wait for it to end."});
    bench.Run(200);
    EXPECT_TRUE(bench.Idle());
    // The counters readout still finishes with its own WC WG.
    EXPECT_EQ(bench.SentCommandsAfter(before), (Commands{"WC", "WG"}));
    EXPECT_FALSE(bench.session.Fields().m_loggedIn);

    bench.host.messages.clear();
    bench.SetClockFromControls();
    // After that, commands that need a login are refused.
    EXPECT_EQ(bench.host.messages, Messages{kLoginFirst});
}

TEST(ClockSet, WhileTheCountersAreReadIsRefusedByTheEngine) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    bench.session.ReadCounters();
    bench.SetClockFromControls();
    // The clock set is sequence 1 and is refused by the engine, not by the command's own checks.
    EXPECT_EQ(bench.host.messages,
              Messages{"Sequence 3 is active.\nSequence 1 not started\n"
                       "Reading the counters is under way: wait for it to end."});
    bench.Run(200);
    EXPECT_EQ(bench.SentCommandsAfter(before), (Commands{"WC", "WG"}));
}

// The year, month and day are row indices into the controls' lists, and the minutes and seconds
// are typed text.
struct ClockInputCase {
    const char* name;
    int yearIndex;
    int monthIndex;
    int dayIndex;
    std::string minutes;
    std::string seconds;
    std::string refusal;  // empty: the clock is sent
};

void PrintTo(const ClockInputCase& c, std::ostream* out) {
    *out << c.name;
}

class ClockInputTest : public testing::TestWithParam<ClockInputCase> {};

TEST_P(ClockInputTest, RefusesImpossibleDatesAndTimes) {
    const ClockInputCase& c = GetParam();
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    // The hour row is fixed at 12, a valid hour, so only the date, minutes and seconds vary.
    bench.TypeClock(c.yearIndex, c.monthIndex, c.dayIndex, 12, c.minutes, c.seconds);
    bench.SetClockFromControls();
    bench.Run(100);
    EXPECT_EQ(bench.host.controlsToFields, 1);
    EXPECT_TRUE(bench.Idle());
    if (c.refusal.empty()) {
        EXPECT_EQ(bench.host.messages, Messages{});
        ASSERT_EQ(bench.SentCommandsAfter(before).size(), 1u);
        // A single clock command, recognised by its TS prefix.
        EXPECT_EQ(bench.SentCommandsAfter(before)[0].substr(0, 2), "TS");
    } else {
        EXPECT_EQ(bench.host.messages, Messages{c.refusal});
        EXPECT_EQ(bench.SentCommandsAfter(before), Commands{});
    }
}

// Day rows are one below the day, so 28 is the 29th. Days are checked before minutes and minutes
// before seconds, so a row with several faults shows only the first. A typed month (row -1) and a
// row past December both end in kTooManyDays.
const std::string kTooManyDays = "Too many days for the month";
const std::string kMinutesRange = "The minutes range is [00 ... 59]";
const std::string kSecondsRange = "The seconds range is [00 ... 59]";

// Year rows: 14 = 2024 (leap), 15 = 2025; month rows: 1 = February, 3 = April.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ClockInputTest,
    testing::Values(ClockInputCase{"Feb29LeapYear", 14, 1, 28, "00", "00", ""},
                    ClockInputCase{"Feb29Year2040", 30, 1, 28, "00", "00", ""},
                    ClockInputCase{"Feb28Year2025", 15, 1, 27, "00", "00", ""},
                    ClockInputCase{"Feb29Year2025", 15, 1, 28, "00", "00", kTooManyDays},
                    ClockInputCase{"Feb30LeapYear", 14, 1, 29, "00", "00", kTooManyDays},
                    ClockInputCase{"Apr30", 15, 3, 29, "00", "00", ""},
                    ClockInputCase{"Apr31Year2024", 14, 3, 30, "00", "00", kTooManyDays},
                    ClockInputCase{"Apr31Year2025", 15, 3, 30, "00", "00", kTooManyDays},
                    ClockInputCase{"Dec31", 30, 11, 30, "59", "59", ""},
                    ClockInputCase{"Minutes60", 14, 0, 0, "60", "00", kMinutesRange},
                    ClockInputCase{"Minutes59Seconds60", 14, 0, 0, "59", "60", kSecondsRange},
                    ClockInputCase{"MinutesNegative", 14, 0, 0, "-1", "00", kMinutesRange},
                    ClockInputCase{"DaysBeforeMinutes", 14, 3, 30, "60", "60", kTooManyDays},
                    ClockInputCase{"MinutesBeforeSeconds", 14, 0, 0, "99", "99", kMinutesRange},
                    ClockInputCase{"TypedMonth", 14, -1, 0, "00", "00", kTooManyDays},
                    ClockInputCase{"MonthPastDecember", 14, 12, 0, "00", "00", kTooManyDays}));

// A typed date or hour selects no row; the command parser refuses what it makes.
TEST(ClockSet, TypedDateOrHourIsRefusedByTheCommandParser) {
    const std::vector<std::pair<int CDeviceFields::*, std::string>> typed = {
        {&CDeviceFields::m_dayIndex, "The date must be >= 1 and <= 31"},
        {&CDeviceFields::m_hourIndex, "The hours must be >= 0 and <= 23"},
    };
    for (const auto& [row, refusal] : typed) {
        CVirtualBench bench;
        ASSERT_TRUE(bench.LogIn());
        const std::size_t before = bench.SentCommands().size();
        // Sets a row to -1, as a typed value would. The session still sends the command, and the
        // parser refuses it before anything goes out.
        bench.host.editControls = [&bench, row = row] { bench.session.Fields().*row = -1; };
        bench.SetClockFromControls();
        // A longer run, so that the parser's refusal has surely arrived.
        bench.Run(2000);
        EXPECT_TRUE(bench.Idle());
        // The refusal arrives as an error, not as a message.
        EXPECT_EQ(bench.host.errors, Messages{refusal});
        EXPECT_EQ(bench.host.messages, Messages{});
        EXPECT_EQ(bench.SentCommandsAfter(before), Commands{});
    }
}

TEST(CountersClear, RefusedWhileTheDeviceKeepsEvents) {
    CVirtualBench bench(Device(5, 0x087));  // "Events Readout" set
    ASSERT_TRUE(bench.LogIn());
    ASSERT_TRUE(bench.session.Fields().m_countersRead);
    bench.host.confirmAnswers = {true};
    // Refused before any confirmation, because the device keeps events.
    bench.session.ClearCounters();
    EXPECT_EQ(bench.host.messages, Messages{"You must read out and then\r\nclear the events"});
    EXPECT_TRUE(bench.host.confirmations.empty());
    EXPECT_TRUE(bench.Idle());
}

TEST(CountersClear, NeedsTheCountersReadAndTestsTheEventsFirst) {
    // A version 3 device is logged in without reading its counters.
    CVirtualBench bench(Device(3, 0x000));
    ASSERT_TRUE(bench.LogIn());
    ASSERT_FALSE(bench.session.Fields().m_countersRead);
    bench.session.ClearCounters();
    // The counters-read check comes before the events check.
    EXPECT_EQ(bench.host.messages, Messages{"Please read out the counters first"});

    // The box state a previous command took over counts; the controls are not read.
    bench.host.messages.clear();
    // Set on the field directly: the events check reads the fields as a previous command left
    // them.
    bench.session.Fields().m_eventsReadout = 1;
    bench.session.ClearCounters();
    EXPECT_EQ(bench.host.messages, Messages{"You must read out and then\r\nclear the events"});
    EXPECT_EQ(bench.host.controlsToFields, 0);
    EXPECT_TRUE(bench.host.confirmations.empty());
}

TEST(CountersClear, AsksFirstAndCancelSendsNothing) {
    CVirtualBench bench(Device(5, 0x007));
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    using Confirmation = std::pair<std::string, std::string>;
    const Confirmation question = {
        "Do you really want to clear all counters?\nThis can not be undone", "Clear all counters"};

    bench.host.confirmAnswers = {false};
    // Answering No sends nothing, and the device's first counter keeps the value it had.
    bench.session.ClearCounters();
    bench.Run(200);
    EXPECT_EQ(bench.host.confirmations, std::vector<Confirmation>{question});
    EXPECT_EQ(bench.SentCommandsAfter(before), Commands{});
    EXPECT_EQ(bench.device.Counters()[0], 70123u);

    bench.host.confirmAnswers = {true};
    bench.session.ClearCounters();
    bench.Run(200);
    EXPECT_EQ(bench.host.confirmations, (std::vector<Confirmation>{question, question}));
    // Answering Yes sends the same WE WC WG as an events clear, with no message.
    EXPECT_EQ(bench.SentCommandsAfter(before), (Commands{"WE", "WC", "WG"}));
    EXPECT_EQ(bench.host.messages, Messages{});
}

// Pulse width as typed text; the blink counts and pauses as numbers; the software version decides
// whether they are checked.
struct FeatureInputCase {
    const char* name;
    std::uint8_t softwareVersion;
    std::string pulseWidth;
    std::uint32_t sensorBlinkCount;
    std::uint32_t sensorPause;
    std::uint32_t keyBlinkCount;
    std::uint32_t keyBlinkPause;
    std::string refusal;  // empty: the parameters are written
};

void PrintTo(const FeatureInputCase& c, std::ostream* out) {
    *out << c.name;
}

class FeatureInputTest : public testing::TestWithParam<FeatureInputCase> {};

// A version 5 device writes six parameters and an older one two. The pulse width is checked before
// the blink settings, and only version 5 checks those.
TEST_P(FeatureInputTest, ChecksThePulseWidthThenTheBlinkSettingsOfNewerDevices) {
    const FeatureInputCase& c = GetParam();
    CVirtualBench bench(Device(c.softwareVersion, 0x087));
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    bench.host.typedPasswords = {kServicePassword};
    // The hook fills the fields just as the technician's edits would, when the session takes the
    // controls.
    bench.host.editControls = [&] {
        bench.session.Fields().m_out2PulseWidth = c.pulseWidth;
        bench.session.Fields().m_sensorBlinkCount = c.sensorBlinkCount;
        bench.session.Fields().m_sensorPause = c.sensorPause;
        bench.session.Fields().m_keyBlinkCount = c.keyBlinkCount;
        bench.session.Fields().m_keyBlinkPause = c.keyBlinkPause;
    };
    const CCommandOutcome outcome = bench.SetFeaturesFromControls();
    bench.Run(500);

    EXPECT_TRUE(bench.Idle());
    EXPECT_EQ(outcome.refusal, c.refusal.empty() ? ERefusal::None : ERefusal::InvalidValue);
    EXPECT_EQ(outcome.message, c.refusal);
    const Commands sent = bench.SentCommandsAfter(before);
    if (c.refusal.empty()) {
        EXPECT_EQ(bench.host.messages, Messages{});
        EXPECT_EQ(sent.size(), c.softwareVersion >= 5 ? 6u : 2u);
        // On success, the typed text becomes the numeric pulse width.
        EXPECT_EQ(bench.session.Fields().m_pulseWidth, std::stoi(c.pulseWidth));
    } else {
        EXPECT_EQ(bench.host.messages, Messages{c.refusal});
        EXPECT_EQ(sent, Commands{});
        EXPECT_EQ(bench.session.Fields().m_pulseWidth, 1000);  // as read at login
    }
}

// Ranges are inclusive: pulse 500 to 10000, blink counts 1 to 10, pauses 100 to 10000. They are
// checked in the order pulse, sensor blink, sensor pause, key blink, key pause, as the AllWrong,
// PauseBeforeKeys and KeyBlinkBeforeKeyPause rows show. Empty or non-numeric pulse text is
// refused.
const std::string kPulseRange = "The pulse width must be\n500 ms to 10000 ms";
const std::string kSensorBlink = "1 <= Sensor Blink Count <= 10";
const std::string kSensorPause = "100 <= Sensor Pause <= 10'000";
const std::string kKeyBlink = "1 <= Key Blink Count <= 10";
const std::string kKeyPause = "100 <= Key Pause <= 10'000";

INSTANTIATE_TEST_SUITE_P(
    Inputs, FeatureInputTest,
    testing::Values(FeatureInputCase{"Pulse499", 5, "499", 3, 500, 2, 400, kPulseRange},
                    FeatureInputCase{"Pulse500", 5, "500", 3, 500, 2, 400, ""},
                    FeatureInputCase{"Pulse10000", 5, "10000", 3, 500, 2, 400, ""},
                    FeatureInputCase{"Pulse10001", 5, "10001", 3, 500, 2, 400, kPulseRange},
                    FeatureInputCase{"PulseEmpty", 5, "", 3, 500, 2, 400, kPulseRange},
                    FeatureInputCase{"PulseNotANumber", 4, "x500", 3, 500, 2, 400, kPulseRange},
                    FeatureInputCase{"PulseBeforeBlink", 5, "499", 0, 0, 0, 0, kPulseRange},
                    FeatureInputCase{"Version4IgnoresBlink", 4, "500", 0, 0, 0, 0, ""},
                    FeatureInputCase{"Version4IgnoresHugeBlink", 4, "500", 11, 99, 4294967295u,
                                     10001, ""},
                    FeatureInputCase{"SensorBlink0", 5, "500", 0, 500, 2, 400, kSensorBlink},
                    FeatureInputCase{"SensorBlink11", 5, "500", 11, 500, 2, 400, kSensorBlink},
                    FeatureInputCase{"SensorPause99", 5, "500", 3, 99, 2, 400, kSensorPause},
                    FeatureInputCase{"SensorPause10001", 5, "500", 3, 10001, 2, 400, kSensorPause},
                    FeatureInputCase{"KeyBlink0", 5, "500", 3, 500, 0, 400, kKeyBlink},
                    FeatureInputCase{"KeyBlink11", 5, "500", 3, 500, 11, 400, kKeyBlink},
                    FeatureInputCase{"KeyPause99", 5, "500", 3, 500, 2, 99, kKeyPause},
                    FeatureInputCase{"KeyPause10001", 5, "500", 3, 500, 2, 10001, kKeyPause},
                    FeatureInputCase{"KeyPauseHuge", 5, "500", 3, 500, 2, 4294967295u, kKeyPause},
                    FeatureInputCase{"AllWrongShowsTheFirst", 5, "500", 0, 0, 0, 0, kSensorBlink},
                    FeatureInputCase{"PauseBeforeKeys", 5, "500", 1, 10001, 11, 99, kSensorPause},
                    FeatureInputCase{"KeyBlinkBeforeKeyPause", 5, "500", 1, 100, 0, 99, kKeyBlink},
                    FeatureInputCase{"LowestLimits", 5, "500", 1, 100, 1, 100, ""},
                    FeatureInputCase{"HighestLimits", 5, "10000", 10, 10000, 10, 10000, ""}));

TEST(FeaturesSet, CancelledPasswordStopsSilentlyBeforeTakingTheControls) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    // The password is asked before the controls are read, so cancelling it leaves no trace.
    bench.SetFeaturesFromControls();  // no password typed: the dialog is cancelled
    bench.Run(200);
    EXPECT_EQ(bench.host.messages, Messages{});
    EXPECT_EQ(bench.host.controlsToFields, 0);
    EXPECT_EQ(bench.SentCommandsAfter(before), Commands{});
    // The cancelled prompt also leaves the password not accepted.
    EXPECT_FALSE(bench.session.Passwords().m_passwordAccepted);
}

// A front end without controls, as the command line: the values go in as
// they are, the outcome says what became of them, and only what was sent is
// shown in the fields.
TEST(TypedInput, ARefusedSetFeaturesIsKnownFromItsOutcomeAndChangesNoField) {
    CVirtualBench bench(Device(5, 0x087));
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    const CFeatureSettings asRead = FeatureSettingsOf(bench.session.Fields());
    bench.host.typedPasswords = {kServicePassword};

    CFeatureSettings wanted = asRead;
    wanted.features.Set(EFeature::KeySensor, true);
    wanted.parameters.sensorPause = 99;
    // Given passes the values in without any controls; the refusal still comes back in the outcome
    // and is shown.
    const CCommandOutcome refused = bench.session.SetFeatures(Given(wanted));
    bench.Run(500);
    EXPECT_EQ(refused.refusal, ERefusal::InvalidValue);
    EXPECT_EQ(refused.message, "100 <= Sensor Pause <= 10'000");
    EXPECT_EQ(bench.host.messages, Messages{refused.message});
    EXPECT_EQ(bench.host.controlsToFields, 0);
    EXPECT_EQ(bench.SentCommandsAfter(before), Commands{});
    // Neither the fields nor the session's copy of the device settings changed.
    EXPECT_EQ(FeatureSettingsOf(bench.session.Fields()), asRead);
    EXPECT_EQ(bench.session.Device().settings, asRead);

    wanted.parameters.sensorPause = 100;
    wanted.parameters.pulseWidth = 700;
    EXPECT_TRUE(bench.session.SetFeatures(Given(wanted)).Started());
    bench.Run(500);
    // Four-byte hex values. The feature word 0x87 with KeySensor set goes out as 8f, the sensor
    // pause 100 as 64, and the pulse width 700 as 02 bc, last.
    EXPECT_EQ(bench.SentCommandsAfter(before),
              (Commands{"PW 260 00 00 00 8f", "PW 234 00 00 00 03", "PW 232 00 00 00 64",
                        "PW 235 00 00 00 02", "PW 233 00 00 01 90", "PW 251 00 00 02 bc"}));
    EXPECT_EQ(FeatureSettingsOf(bench.session.Fields()), wanted);
    EXPECT_EQ(bench.session.Device().settings, wanted);
    // Only after the features were sent do the fields show them, both as the text and as the
    // number.
    EXPECT_EQ(bench.session.Fields().m_out2PulseWidth, "700");
    EXPECT_EQ(bench.session.Fields().m_pulseWidth, 700);
}

TEST(TypedInput, SetClockTakesADateAndTimeAndShowsItAsTheWindowWould) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    const CDeviceClock asRead = ClockOf(bench.session.Fields());

    const CCommandOutcome refused =
        bench.session.SetClock(Given(CDeviceClock{2023, 2, 29, 8, 5, 9}));
    EXPECT_EQ(refused.refusal, ERefusal::InvalidValue);
    EXPECT_EQ(refused.message, "Too many days for the month");
    EXPECT_EQ(ClockOf(bench.session.Fields()), asRead);
    EXPECT_EQ(bench.session.Device().clock, asRead);

    EXPECT_TRUE(bench.session.SetClock(Given(CDeviceClock{2024, 2, 29, 8, 5, 9})).Started());
    bench.Run(100);
    EXPECT_EQ(bench.SentCommandsAfter(before), Commands{"TS 2024 02 29 1 08 05 09"});
    // The accepted clock is shown as the window would: year row 14, month row 1, and two-digit
    // minutes and seconds.
    EXPECT_EQ(bench.session.Fields().m_yearIndex, 14);
    EXPECT_EQ(bench.session.Fields().m_monthIndex, 1);
    EXPECT_EQ(bench.session.Fields().m_minutes, "05");
    EXPECT_EQ(bench.session.Fields().m_seconds, "09");
    EXPECT_EQ(bench.session.Device().clock, (CDeviceClock{2024, 2, 29, 8, 5, 9}));
    // The controls were never read: the typed path bypasses them.
    EXPECT_EQ(bench.host.controlsToFields, 0);
}

class RefusedControlsTest : public testing::TestWithParam<NamedCommand> {};

// The window has already said which control is wrong; nothing more is shown
// and nothing is sent with fields taken only in part.
TEST_P(RefusedControlsTest, StopsTheCommandSilently) {
    CVirtualBench bench;
    ASSERT_TRUE(bench.LogIn());
    const std::size_t before = bench.SentCommands().size();
    bench.host.typedPasswords = {kServicePassword};
    // The host refuses to hand over the controls. It is still asked once, and the outcome is
    // InputRefused.
    bench.host.refuseControls = true;
    EXPECT_EQ(GetParam().command(bench).refusal, ERefusal::InputRefused);
    bench.Run(200);
    EXPECT_EQ(bench.host.controlsToFields, 1);
    EXPECT_EQ(bench.host.messages, Messages{});
    EXPECT_EQ(bench.SentCommandsAfter(before), Commands{});
}

INSTANTIATE_TEST_SUITE_P(Commands, RefusedControlsTest,
                         testing::Values(NamedCommand{"ClockSet", kSetClock},
                                         NamedCommand{"FeaturesSet", kSetFeatures}));

}  // namespace
}  // namespace tarvik::test
