/*
 * Checks that LoadWardpostProfile turns JSON text into a CWardpostProfile, that
 * WardpostProfileJson writes text the loader reads back as the same profile, and that refused
 * input gives an exact error naming the offending key. Load and ExpectSameProfile are the shared
 * helpers. The first parses and expects success with an empty error; the second compares field by
 * field. A value-parameterised suite feeds bad profiles into a pre-filled target and checks both
 * the error text and that the target was left as it was. The writer tests round-trip several edge
 * profiles and check how the password and non-UTF-8 texts are handled.
 */
#include "sim/wardpost_profile.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik::sim {
namespace {

// Parses into a freshly constructed profile with EXPECT rather than ASSERT, so a failed load is
// reported with the input and the loader's error, yet the caller still gets whatever the target
// holds and can go on comparing.
CWardpostProfile Load(const std::string& json) {
    CWardpostProfile profile;
    std::string error;
    EXPECT_TRUE(LoadWardpostProfile(json, profile, error)) << json << ": " << error;
    EXPECT_EQ(error, "");
    return profile;
}

// Compares each member on its own so a mismatch names the field, and takes the boot loader block
// member by member. The fault rules are not among the fields compared, so the round trips that use
// this helper say nothing about them.
void ExpectSameProfile(const CWardpostProfile& actual, const CWardpostProfile& expected) {
    EXPECT_EQ(actual.serialNumber, expected.serialNumber);
    EXPECT_EQ(actual.hardwareVersion, expected.hardwareVersion);
    EXPECT_EQ(actual.softwareVersion, expected.softwareVersion);
    EXPECT_EQ(actual.batteryMillivolts, expected.batteryMillivolts);
    EXPECT_EQ(actual.batteryPercent, expected.batteryPercent);
    EXPECT_EQ(actual.clock, expected.clock);
    EXPECT_EQ(actual.clockOffsetSeconds, expected.clockOffsetSeconds);
    EXPECT_EQ(actual.counters, expected.counters);
    EXPECT_EQ(actual.parameters, expected.parameters);
    EXPECT_EQ(actual.sensorsFitted, expected.sensorsFitted);
    EXPECT_EQ(actual.password, expected.password);
    EXPECT_EQ(actual.events, expected.events);
    EXPECT_EQ(actual.bootLoader.bootLoaderStart, expected.bootLoader.bootLoaderStart);
    EXPECT_EQ(actual.bootLoader.bootLoaderSize, expected.bootLoader.bootLoaderSize);
    EXPECT_EQ(actual.bootLoader.applicationStart, expected.bootLoader.applicationStart);
    EXPECT_EQ(actual.bootLoader.applicationSize, expected.bootLoader.applicationSize);
    EXPECT_EQ(actual.bootLoader.bootPassword, expected.bootLoader.bootPassword);
    EXPECT_EQ(actual.bootLoader.bytesPerCommand, expected.bootLoader.bytesPerCommand);
    EXPECT_EQ(actual.bootLoader.hardwareVersion, expected.bootLoader.hardwareVersion);
    EXPECT_EQ(actual.bootLoader.reattachDelayMs, expected.bootLoader.reattachDelayMs);
    EXPECT_EQ(actual.inBootLoader, expected.inBootLoader);
}

// Pins the default device, which the other tests and the writer's round trip start from.
TEST(WardpostProfile, DefaultDeviceIsConsistent) {
    const CWardpostProfile profile = DefaultWardpostProfile();
    EXPECT_EQ(profile.serialNumber, "WD004711");
    EXPECT_EQ(profile.hardwareVersion, 0x02);
    EXPECT_EQ(profile.softwareVersion, 5);
    EXPECT_EQ(profile.batteryMillivolts, 3456);
    EXPECT_EQ(profile.batteryPercent, 85);
    // Clock fields run year, month, date, day, hours, minutes, seconds, as the JSON test below
    // maps them, so this is date 31 of month 1 of 2024, day 3, at 15:45:02.
    EXPECT_EQ(profile.clock, (CClockFields{2024, 1, 31, 3, 15, 45, 2}));
    EXPECT_TRUE(IsCalendarValid(profile.clock));
    // Each of the eight counters must be non-zero.
    for (const std::uint32_t counter : profile.counters) {
        EXPECT_NE(counter, 0u);
    }
    // Parameters are keyed by number; in JSON these keys are written as hexadecimal text, as the
    // key tests below show.
    EXPECT_EQ(profile.parameters.at(0x251), 1000u);
    EXPECT_EQ(profile.parameters.at(0x232), 500u);
    EXPECT_EQ(profile.parameters.at(0x234), 3u);
    EXPECT_EQ(profile.parameters.at(0x233), 400u);
    EXPECT_EQ(profile.parameters.at(0x235), 2u);
    EXPECT_EQ(profile.sensorsFitted, 7u);
    // Only fitted sensors are switched on; the events readout is on.
    EXPECT_EQ(profile.parameters.at(0x260) & 0x7u & ~profile.sensorsFitted, 0u);
    EXPECT_NE(profile.parameters.at(0x260) & 0x80u, 0u);
    EXPECT_EQ(profile.password, "wardp0st");
    EXPECT_FALSE(profile.events.empty());
    // The boot loader reports the same hardware version as the application does.
    EXPECT_EQ(profile.bootLoader.hardwareVersion, profile.hardwareVersion);
    // Long enough to be seen as leaving the bus, well within the tool's 5000 ms wait.
    EXPECT_GT(profile.bootLoader.reattachDelayMs, 20u);
    EXPECT_LT(profile.bootLoader.reattachDelayMs, 5000u);
}

TEST(WardpostProfile, EmptyObjectIsTheDefaultDevice) {
    // An object with no keys loads as the default device, so every absent key takes its default
    // value.
    ExpectSameProfile(Load("{}"), DefaultWardpostProfile());
}

TEST(WardpostProfile, ReadsEveryKey) {
    // Each number sits at the top of its range, such as 65535 for the millivolts and 4294967295
    // for 32-bit fields, to show none is cut down. Parameter keys are hexadecimal text in either
    // letter case, so "260" is 0x260, "2a" is 0x2a and "FFFFFFFF" is 0xffffffff.
    const CWardpostProfile profile = Load(R"({
        "serialNumber": "AB12",
        "hardwareVersion": 3,
        "softwareVersion": 4,
        "batteryMillivolts": 65535,
        "batteryPercent": 255,
        "clock": {"year": 2030, "month": 6, "date": 15, "day": 6,
                  "hours": 12, "minutes": 34, "seconds": 56},
        "counters": [1, 2, 3, 4, 5, 6, 7, 4294967295],
        "parameters": {"260": 129, "2a": 7, "FFFFFFFF": 1},
        "sensorsFitted": 4294967295,
        "password": "s3cr3t!!",
        "events": [0, 4294967295, 513],
        "bootLoader": {"bootLoaderStart": 1, "bootLoaderSize": 2, "applicationStart": 3,
                       "applicationSize": 4, "bootPassword": 4294967295,
                       "bytesPerCommand": 16, "hardwareVersion": 9,
                       "reattachDelayMs": 4294967295},
        "inBootLoader": true
    })");
    CWardpostProfile expected;
    expected.serialNumber = "AB12";
    expected.hardwareVersion = 3;
    expected.softwareVersion = 4;
    expected.batteryMillivolts = 65535;
    expected.batteryPercent = 255;
    expected.clock = {2030, 6, 15, 6, 12, 34, 56};
    expected.counters = {1, 2, 3, 4, 5, 6, 7, 4294967295u};
    expected.parameters = {{0x260, 129}, {0x2a, 7}, {0xffffffff, 1}};
    expected.sensorsFitted = 4294967295u;
    expected.password = "s3cr3t!!";
    expected.events = {0, 4294967295u, 513};
    // Aggregate order matches the JSON keys above: bootLoaderStart, bootLoaderSize,
    // applicationStart, applicationSize, bootPassword, bytesPerCommand, hardwareVersion,
    // reattachDelayMs.
    expected.bootLoader = {1, 2, 3, 4, 4294967295u, 16, 9, 4294967295u};
    expected.inBootLoader = true;
    ExpectSameProfile(profile, expected);
}

// Keys inside nested objects default one by one: setting only hours and minutes keeps the default
// year, month, date, day and seconds, giving {2024, 1, 31, 3, 23, 59, 2}.
TEST(WardpostProfile, ClockAndBootLoaderFieldsDefaultOneByOne) {
    const CWardpostProfile profile =
        Load(R"({"clock": {"hours": 23, "minutes": 59}, "bootLoader": {"bootPassword": 42}})");
    EXPECT_EQ(profile.clock, (CClockFields{2024, 1, 31, 3, 23, 59, 2}));
    EXPECT_EQ(profile.bootLoader.bootPassword, 42u);
    EXPECT_EQ(profile.bootLoader.applicationStart,
              DefaultWardpostProfile().bootLoader.applicationStart);
}

// A given parameters object or events list replaces the default whole rather than merging with it:
// only 0x251 remains, and an empty list stays empty.
TEST(WardpostProfile, ListsAndParametersReplaceTheDefault) {
    const CWardpostProfile profile = Load(R"({"parameters": {"251": 10}, "events": []})");
    EXPECT_EQ(profile.parameters, (std::map<std::uint32_t, std::uint32_t>{{0x251, 10}}));
    EXPECT_TRUE(profile.events.empty());
}

// The loader checks only each field's type range, not the calendar, so month 13, date 0 and
// seconds 60 all load unchanged.
TEST(WardpostProfile, KeepsAFaultyClockAsGiven) {
    const CWardpostProfile profile = Load(
        R"({"clock": {"year": 0, "month": 13, "date": 0, "day": 255, "hours": 99,
                      "minutes": 255, "seconds": 60}})");
    EXPECT_EQ(profile.clock, (CClockFields{0, 13, 0, 255, 99, 255, 60}));
}

TEST(WardpostProfile, DeviceTextsCountBytes) {
    // The 8-byte limit counts UTF-8 bytes: W, the two bytes of the umlaut and four digits make 7.
    // The expected literal is split so that the hex escape \xa4 does not swallow the digit that
    // follows it.
    EXPECT_EQ(Load(R"({"serialNumber": "W\u00e41234"})").serialNumber,
              "W\xc3\xa4"
              "1234");
    // An empty text is accepted and stays empty.
    EXPECT_EQ(Load(R"({"password": ""})").password, "");
}

TEST(WardpostProfile, ReadsFaultRules) {
    // Command names map to message ids and fault names to kinds: "WA" gives 100, "sr" gives 18,
    // drop gives LoseRequest and spontaneous gives SpontaneousFirst. "any" leaves the message id
    // empty, "after" defaults to 1 and "repeat" to false. The keys "ms", "number", "id" and
    // "bytes" fill delayMs, errorNumber, the fault's own messageId and garbage.
    const CWardpostProfile profile = Load(R"({"faults": [
        {"on": "WA", "after": 2, "fault": "late", "ms": 2500},
        {"on": "any", "fault": "replug", "ms": 150, "repeat": true},
        {"on": "sr", "fault": "error-report", "number": 4},
        {"on": "PR", "fault": "wrong-id", "id": 17},
        {"on": "UD", "fault": "garbage", "bytes": [1, 2]},
        {"on": "WC", "fault": "drop"},
        {"on": "WG", "fault": "spontaneous"}
    ]})");
    // ASSERT stops the test here, so the indexing below never reads past the list.
    ASSERT_EQ(profile.faults.size(), 7u);
    const CFaultRule& late = profile.faults[0];
    EXPECT_EQ(late.messageId, std::optional<std::uint8_t>(100));
    EXPECT_EQ(late.after, 2u);
    EXPECT_FALSE(late.repeat);
    EXPECT_EQ(late.fault.kind, EFaultKind::AnswerLate);
    EXPECT_EQ(late.fault.delayMs, 2500u);
    const CFaultRule& replug = profile.faults[1];
    EXPECT_FALSE(replug.messageId.has_value());
    EXPECT_EQ(replug.after, 1u);
    EXPECT_TRUE(replug.repeat);
    EXPECT_EQ(replug.fault.kind, EFaultKind::Replug);
    EXPECT_EQ(profile.faults[2].messageId, std::optional<std::uint8_t>(18));
    EXPECT_EQ(profile.faults[2].fault.errorNumber, 4u);
    EXPECT_EQ(profile.faults[3].fault.messageId, 17);
    EXPECT_EQ(profile.faults[4].fault.garbage, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(profile.faults[5].fault.kind, EFaultKind::LoseRequest);
    EXPECT_EQ(profile.faults[6].fault.kind, EFaultKind::SpontaneousFirst);
}

// One refused input and the exact error text expected for it.
struct CBadProfile {
    const char* json;
    const char* error;
};

// Lets googletest print a case as its JSON input, so a failing case can be recognised in the
// output.
void PrintTo(const CBadProfile& bad, std::ostream* out) {
    *out << bad.json;
}

class BadProfileTest : public testing::TestWithParam<CBadProfile> {};

TEST_P(BadProfileTest, IsRefusedNamingTheKey) {
    // The target starts filled and marked, so a refused load must leave it unchanged rather than
    // half-written.
    CWardpostProfile profile = DefaultWardpostProfile();
    profile.serialNumber = "UNTOUCHD";
    std::string error;
    EXPECT_FALSE(LoadWardpostProfile(GetParam().json, profile, error));
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(profile.serialNumber, "UNTOUCHD");
}

// Error texts name the key by its path, such as "clock.week", "counters[7]" or "faults[0].when".
// Whole numbers refuse null, text, true, fractions, negatives and even 1e3. Parameter keys are 1
// to 8 hexadecimal digits with no prefix. Two spellings of one number, like "2a" and "2A" or "260"
// and "0260", are refused, with the keys listed in byte order. A fault needs "on" and "fault" and
// takes "ms" or "number" only where its kind uses them. Its "after" starts at 1.
INSTANTIATE_TEST_SUITE_P(
    Refusals, BadProfileTest,
    testing::Values(
        CBadProfile{R"([])", "the profile must be a JSON object"},
        CBadProfile{R"({"colour": 1})", R"(unknown key "colour")"},
        CBadProfile{R"({"clock": {"week": 1}})", R"(unknown key "clock.week")"},
        CBadProfile{R"({"bootLoader": {"magic": 1}})", R"(unknown key "bootLoader.magic")"},
        CBadProfile{R"({"serialNumber": "WD0047110"})",
                    R"("serialNumber" must be a text of at most 8 bytes)"},
        CBadProfile{R"({"serialNumber": "W\u00e4123456"})",
                    R"("serialNumber" must be a text of at most 8 bytes)"},
        CBadProfile{R"({"serialNumber": 4711})",
                    R"("serialNumber" must be a text of at most 8 bytes)"},
        CBadProfile{R"({"password": "wardp0st!"})",
                    R"("password" must be a text of at most 8 bytes)"},
        CBadProfile{R"({"hardwareVersion": 256})",
                    R"("hardwareVersion" must be a whole number from 0 to 255)"},
        CBadProfile{R"({"softwareVersion": null})",
                    R"("softwareVersion" must be a whole number from 0 to 255)"},
        CBadProfile{R"({"batteryMillivolts": 65536})",
                    R"("batteryMillivolts" must be a whole number from 0 to 65535)"},
        CBadProfile{R"({"batteryPercent": 256})",
                    R"("batteryPercent" must be a whole number from 0 to 255)"},
        CBadProfile{R"({"batteryPercent": -1})",
                    R"("batteryPercent" must be a whole number from 0 to 255)"},
        CBadProfile{R"({"batteryPercent": 85.5})",
                    R"("batteryPercent" must be a whole number from 0 to 255)"},
        CBadProfile{R"({"batteryPercent": "85"})",
                    R"("batteryPercent" must be a whole number from 0 to 255)"},
        CBadProfile{R"({"batteryPercent": true})",
                    R"("batteryPercent" must be a whole number from 0 to 255)"},
        CBadProfile{R"({"clock": 5})", R"("clock" must be an object)"},
        CBadProfile{R"({"clock": {"year": 65536}})",
                    R"("clock.year" must be a whole number from 0 to 65535)"},
        CBadProfile{R"({"clock": {"seconds": 256}})",
                    R"("clock.seconds" must be a whole number from 0 to 255)"},
        CBadProfile{R"({"counters": 5})", R"("counters" must be a list of numbers)"},
        CBadProfile{R"({"counters": [1, 2, 3, 4, 5, 6, 7]})",
                    R"("counters" must hold exactly 8 numbers)"},
        CBadProfile{R"({"counters": [1, 2, 3, 4, 5, 6, 7, 8, 9]})",
                    R"("counters" must hold exactly 8 numbers)"},
        CBadProfile{R"({"counters": [1, 2, 3, 4, 5, 6, 7, 4294967296]})",
                    R"("counters[7]" must be a whole number from 0 to 4294967295)"},
        CBadProfile{R"({"parameters": []})", R"("parameters" must be an object)"},
        CBadProfile{
            R"({"parameters": {"26G": 1}})",
            R"("parameters" key "26G" is not a parameter number (1 to 8 hexadecimal digits))"},
        CBadProfile{
            R"({"parameters": {"0x260": 1}})",
            R"("parameters" key "0x260" is not a parameter number (1 to 8 hexadecimal digits))"},
        CBadProfile{
            R"({"parameters": {"123456789": 1}})",
            R"("parameters" key "123456789" is not a parameter number (1 to 8 hexadecimal digits))"},
        CBadProfile{R"({"parameters": {"": 1}})",
                    R"("parameters" key "" is not a parameter number (1 to 8 hexadecimal digits))"},
        CBadProfile{R"({"parameters": {"2a": 1, "2A": 2}})",
                    R"("parameters" keys "2A" and "2a" name the same parameter)"},
        CBadProfile{R"({"parameters": {"260": 1, "0260": 2}})",
                    R"("parameters" keys "0260" and "260" name the same parameter)"},
        CBadProfile{R"({"parameters": {"260": -5}})",
                    R"("parameters.260" must be a whole number from 0 to 4294967295)"},
        CBadProfile{R"({"sensorsFitted": 4294967296})",
                    R"("sensorsFitted" must be a whole number from 0 to 4294967295)"},
        CBadProfile{R"({"events": {}})", R"("events" must be a list of numbers)"},
        CBadProfile{R"({"events": [1, true]})",
                    R"("events[1]" must be a whole number from 0 to 4294967295)"},
        CBadProfile{R"({"bootLoader": []})", R"("bootLoader" must be an object)"},
        CBadProfile{R"({"bootLoader": {"bytesPerCommand": 300}})",
                    R"("bootLoader.bytesPerCommand" must be a whole number from 0 to 255)"},
        CBadProfile{R"({"bootLoader": {"bootPassword": 1e3}})",
                    R"("bootLoader.bootPassword" must be a whole number from 0 to 4294967295)"},
        CBadProfile{R"({"bootLoader": {"reattachDelayMs": -1}})",
                    R"("bootLoader.reattachDelayMs" must be a whole number from 0 to 4294967295)"},
        CBadProfile{R"({"inBootLoader": 1})", R"("inBootLoader" must be true or false)"},
        CBadProfile{R"({"clockOffsetSeconds": 1.5})",
                    R"("clockOffsetSeconds" must be a whole number of seconds from )"
                    R"(-3162240000 to 3162240000)"},
        CBadProfile{R"({"clockOffsetSeconds": -3162240001})",
                    R"("clockOffsetSeconds" must be a whole number of seconds from )"
                    R"(-3162240000 to 3162240000)"},
        CBadProfile{R"({"clockOffsetSeconds": 18446744073709551615})",
                    R"("clockOffsetSeconds" must be a whole number of seconds from )"
                    R"(-3162240000 to 3162240000)"},
        CBadProfile{R"({"faults": {}})", R"("faults" must be a list of objects)"},
        CBadProfile{R"({"faults": [3]})", R"("faults[0]" must be an object)"},
        CBadProfile{R"({"faults": [{"fault": "drop"}]})",
                    R"("faults[0]" needs "on": a command name such as "WA", or "any")"},
        CBadProfile{R"({"faults": [{"on": "WA", "fault": "drop"}, {"on": "QQ", "fault": "drop"}]})",
                    R"("faults[1]": "on" names no command: "QQ")"},
        CBadProfile{R"({"faults": [{"on": "WA", "fault": "explode"}]})",
                    R"("faults[0]": "fault" must be one of drop, late, wrong-id, bad-check, )"
                    R"(garbage, spontaneous, error-report, unplug, replug, forget)"},
        CBadProfile{R"({"faults": [{"on": "WA"}]})",
                    R"("faults[0]": "fault" must be one of drop, late, wrong-id, bad-check, )"
                    R"(garbage, spontaneous, error-report, unplug, replug, forget)"},
        CBadProfile{R"({"faults": [{"on": "WA", "fault": "late"}]})",
                    R"("faults[0]": the fault "late" needs "ms")"},
        CBadProfile{R"({"faults": [{"on": "WA", "fault": "drop", "ms": 5}]})",
                    R"("faults[0]": "ms" does not apply to the fault "drop")"},
        CBadProfile{R"({"faults": [{"on": "WA", "fault": "error-report"}]})",
                    R"("faults[0]": the fault "error-report" needs "number")"},
        CBadProfile{R"({"faults": [{"on": "WA", "fault": "drop", "after": 0}]})",
                    R"("faults[0].after" must be a whole number from 1 to 4294967295)"},
        CBadProfile{R"({"faults": [{"on": "WA", "fault": "drop", "repeat": 1}]})",
                    R"("faults[0].repeat" must be true or false)"},
        CBadProfile{R"({"faults": [{"on": "WA", "fault": "drop", "when": 1}]})",
                    R"(unknown key "faults[0].when")"},
        CBadProfile{R"({"faults": [{"on": "WA", "fault": "garbage", "bytes": []}]})",
                    R"("faults[0]": "bytes" must not be empty)"},
        CBadProfile{R"({"faults": [{"on": "WA", "fault": "garbage", "bytes": [256]}]})",
                    R"("faults[0].bytes[0]" must be a whole number from 0 to 255)"}));

// Sets every field, many of them at an edge of their range: the negative end of the clock offset,
// a parameter whose value is 0, and a password ending in a double quote that the writer must
// escape.
CWardpostProfile EveryFieldChanged() {
    CWardpostProfile profile;
    profile.serialNumber = "AB12";
    profile.hardwareVersion = 255;
    profile.softwareVersion = 4;
    profile.batteryMillivolts = 65535;
    profile.batteryPercent = 255;
    profile.clock = {2030, 6, 15, 6, 12, 34, 56};
    profile.clockOffsetSeconds = -kMaxClockOffsetSeconds;
    profile.counters = {1, 2, 3, 4, 5, 6, 7, 4294967295u};
    profile.parameters = {{0x260, 129}, {0x2a, 7}, {0xffffffff, 1}, {0x1, 0}};
    profile.sensorsFitted = 4294967295u;
    profile.password = "s3cr3t!\"";
    profile.events = {0, 4294967295u, 513};
    profile.bootLoader = {1, 2, 3, 4, 4294967295u, 16, 9, 4294967295u};
    profile.inBootLoader = true;
    return profile;
}

// Whatever a profile holds, the loader reads back what the writer wrote.
TEST(WardpostProfileWriter, IsTheLoadersInverse) {
    // Edge profiles for the round trip: a clock no calendar allows, empty texts and containers
    // together with the positive offset limit, and a serial number holding a two-byte character
    // and a control byte that JSON must escape.
    CWardpostProfile faultyClock = DefaultWardpostProfile();
    faultyClock.clock = {0, 13, 0, 255, 99, 255, 60};
    CWardpostProfile emptyOnes = DefaultWardpostProfile();
    emptyOnes.serialNumber = "";
    emptyOnes.password = "";
    emptyOnes.parameters = {};
    emptyOnes.events = {};
    emptyOnes.clockOffsetSeconds = kMaxClockOffsetSeconds;
    CWardpostProfile unicode = DefaultWardpostProfile();
    unicode.serialNumber = "W\xc3\xa4\x01";
    const CWardpostProfile profiles[] = {DefaultWardpostProfile(), EveryFieldChanged(), faultyClock,
                                         emptyOnes, unicode};
    for (const CWardpostProfile& profile : profiles) {
        std::string text;
        std::string error;
        // Written puts the password into the text, so it takes part in the comparison.
        ASSERT_TRUE(WardpostProfileJson(profile, EProfilePassword::Written, text, error)) << error;
        // On a mismatch, the written JSON is printed with the failure.
        SCOPED_TRACE(text);
        ExpectSameProfile(Load(text), profile);
    }
}

TEST(WardpostProfileWriter, LeavesThePasswordOutWhenAsked) {
    CWardpostProfile profile = DefaultWardpostProfile();
    profile.password = "k33pm3";
    std::string text;
    std::string error;
    // LeftOut drops the key and not just the value, so reading the text back gives the default
    // password.
    ASSERT_TRUE(WardpostProfileJson(profile, EProfilePassword::LeftOut, text, error)) << error;
    EXPECT_EQ(text.find("password"), std::string::npos) << text;
    EXPECT_EQ(text.find("k33pm3"), std::string::npos) << text;
    EXPECT_EQ(Load(text).password, DefaultWardpostProfile().password);
}

// A device text with bytes JSON cannot carry makes no file rather than a
// profile that says something else; a password left out is not looked at.
TEST(WardpostProfileWriter, RefusesTextsThatAreNotUtf8) {
    CWardpostProfile profile = DefaultWardpostProfile();
    // The byte 0xff never occurs in UTF-8, so this password cannot be written as JSON text.
    profile.password = "pw\xff";
    std::string text = "untouched";
    std::string error;
    // The writer refuses and leaves the output string as it was.
    EXPECT_FALSE(WardpostProfileJson(profile, EProfilePassword::Written, text, error));
    EXPECT_EQ(error, "\"password\" holds bytes that are not UTF-8 text");
    EXPECT_EQ(text, "untouched");
    // With the password left out its bytes are not examined, so the same profile now writes.
    EXPECT_TRUE(WardpostProfileJson(profile, EProfilePassword::LeftOut, text, error));
    // A lone continuation byte in the serial number is refused even when the password is left out.
    profile.serialNumber = "\x80";
    EXPECT_FALSE(WardpostProfileJson(profile, EProfilePassword::LeftOut, text, error));
    EXPECT_EQ(error, "\"serialNumber\" holds bytes that are not UTF-8 text");
}

// Parse failures come back as "invalid JSON: " followed by the JSON library's own exception
// message; rfind at position 0 tests for that prefix.
TEST(WardpostProfile, InvalidJsonGivesTheParsersMessage) {
    CWardpostProfile profile;
    std::string error;
    EXPECT_FALSE(LoadWardpostProfile(R"({"serialNumber": })", profile, error));
    EXPECT_EQ(
        error.rfind("invalid JSON: [json.exception.parse_error.101] parse error at line 1", 0), 0u)
        << error;
    // Empty input is a parse failure too.
    EXPECT_FALSE(LoadWardpostProfile("", profile, error));
    EXPECT_EQ(error.rfind("invalid JSON: ", 0), 0u) << error;
}

// 1e400 is beyond what a double can hold, so the parser refuses it before any range check could
// name the key.
TEST(WardpostProfile, NumberBeyondEveryTypeIsInvalidJson) {
    CWardpostProfile profile;
    std::string error;
    EXPECT_FALSE(LoadWardpostProfile(R"({"batteryPercent": 1e400})", profile, error));
    EXPECT_EQ(error,
              "invalid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'");
}

}  // namespace
}  // namespace tarvik::sim
