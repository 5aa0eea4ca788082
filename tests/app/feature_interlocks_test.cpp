/*
 * Tests the rules that keep the sensor boxes consistent with the sensors a device has fitted when
 * one box is clicked. InterlockTest sets the fields directly, lets the host's editControls hook
 * stand for the toggled box that the handler takes from the controls, calls OnFeatureBoxClicked
 * once, and checks the boxes, message and refresh. InterlockScenario clicks through the boxes of a
 * logged-in simulated device. Further tests check a bench before any login, and ApplyFeatureClick,
 * the same rule without a host.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/feature_interlocks.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Messages = std::vector<std::string>;
using Click = EFeature;

// The five boxes the interlocks look after.
struct Boxes {
    // Each box holds 0 or 1, as the session's int fields do.
    int beacon;
    int radar;
    int infrared;
    int alwaysOn;
    int combined;  // "Radar AND Infrared"

    // Lets EXPECT_EQ compare all five boxes at once; the PrintTo below shows them by name when a
    // check fails.
    bool operator==(const Boxes& other) const {
        return beacon == other.beacon && radar == other.radar && infrared == other.infrared &&
               alwaysOn == other.alwaysOn && combined == other.combined;
    }
};

void PrintTo(const Boxes& b, std::ostream* out) {
    *out << "{beacon " << b.beacon << ", radar " << b.radar << ", infrared " << b.infrared
         << ", alwaysOn " << b.alwaysOn << ", combined " << b.combined << "}";
}

// Reads the five boxes from the session's fields in Boxes order; SetBoxes writes them back in the
// same order.
Boxes BoxesOf(const CTarvikSession& s) {
    return {s.Fields().m_beaconSensor, s.Fields().m_radarSensor, s.Fields().m_infraredSensor,
            s.Fields().m_beaconAlwaysOn, s.Fields().m_radarAndInfrared};
}

void SetBoxes(CTarvikSession& s, const Boxes& b) {
    s.Fields().m_beaconSensor = b.beacon;
    s.Fields().m_radarSensor = b.radar;
    s.Fields().m_infraredSensor = b.infrared;
    s.Fields().m_beaconAlwaysOn = b.alwaysOn;
    s.Fields().m_radarAndInfrared = b.combined;
}

// Bits of the sensorsFitted mask, combined with |: for example kBeacon | kRadar is 3.
constexpr std::uint32_t kBeacon = 1;
constexpr std::uint32_t kRadar = 2;
constexpr std::uint32_t kInfrared = 4;

const Click kCombinedClick = EFeature::RadarAndInfrared;
const Click kBeaconClick = EFeature::BeaconSensor;
const Click kAlwaysOnClick = EFeature::BeaconAlwaysOn;
const Click kRadarClick = EFeature::RadarSensor;
const Click kInfraredClick = EFeature::InfraredSensor;

// These texts must match the session's messages exactly, \n included.
const std::string kNoCombination = "No sensors or a single sensor only\navailable on this Wardpost";
const std::string kNoBeacon = "No beacon sensor available on this wardpost";
const std::string kBeaconOff = "The beacon sensor is not activated";
const std::string kNoRadar = "No radar sensor available on this wardpost";
const std::string kNoInfrared = "No infrared sensor available on this wardpost";
const std::string kRadarCombined =
    "You can not turn off the radar sensor\nwhile sensors are combined.";
const std::string kInfraredCombined =
    "You can not turn off the infrared sensor\nwhile sensors are combined.";

// One click: the fitted sensors, the boxes just after the toggle, and what the handler must leave
// behind.
struct InterlockCase {
    const char* name;
    Click click;
    std::uint32_t sensorsFitted;
    Boxes clicked;  // the boxes as the click left them
    Boxes after;
    std::string message;  // empty: none
    bool refreshed;       // the controls were updated from the fields
};

// Names a parameterised case by its row name in gtest output.
void PrintTo(const InterlockCase& c, std::ostream* out) {
    *out << c.name;
}

class InterlockTest : public testing::TestWithParam<InterlockCase> {};

// Combined-box rows: checking it with radar and infrared both fitted turns both sensors on. With
// fewer than two of them fitted, the combined box is cleared with kNoCombination. Clearing it
// changes nothing.
TEST_P(InterlockTest, KeepsTheBoxesConsistentWithTheFittedSensors) {
    const InterlockCase& c = GetParam();
    CVirtualBench bench;
    bench.session.Fields().m_sensorsFitted = c.sensorsFitted;
    // Two boxes outside these rules are set to 1, so the checks below show that the handler leaves
    // them alone.
    bench.session.Fields().m_keySensor = 1;
    bench.session.Fields().m_out2Pulsed = 1;
    // The click has toggled its box; the handler takes it from the controls.
    bench.host.editControls = [&] { SetBoxes(bench.session, c.clicked); };
    // Counted before the click, so only refreshes caused by the click are seen.
    const int refreshesBefore = bench.host.fieldsToControls;

    bench.session.OnFeatureBoxClicked(c.click);

    EXPECT_EQ(bench.host.controlsToFields, 1);
    EXPECT_EQ(BoxesOf(bench.session), c.after);
    EXPECT_EQ(bench.host.messages, c.message.empty() ? Messages{} : Messages{c.message});
    // Across all rows, a refresh comes exactly when the boxes end up different from how the click
    // left them.
    EXPECT_EQ(bench.host.fieldsToControls > refreshesBefore, c.refreshed);
    EXPECT_EQ(bench.session.Fields().m_keySensor, 1);
    EXPECT_EQ(bench.session.Fields().m_out2Pulsed, 1);
    // The handler only edits fields; nothing reaches the device.
    EXPECT_TRUE(bench.SentCommands().empty());
}

// One row per rule and outcome: boxes are {beacon, radar, infrared, always on, combined}.
// clang-format off
INSTANTIATE_TEST_SUITE_P(RadarAndInfrared, InterlockTest, testing::Values(
    InterlockCase{"CheckedBothFitted",    kCombinedClick, kRadar | kInfrared,           {0, 0, 0, 0, 1}, {0, 1, 1, 0, 1}, "", true},
    InterlockCase{"CheckedAllFitted",     kCombinedClick, kBeacon | kRadar | kInfrared, {1, 1, 0, 1, 1}, {1, 1, 1, 1, 1}, "", true},
    InterlockCase{"CheckedRadarOnly",     kCombinedClick, kBeacon | kRadar,             {0, 1, 0, 0, 1}, {0, 1, 0, 0, 0}, kNoCombination, true},
    InterlockCase{"CheckedInfraredOnly",  kCombinedClick, kInfrared,                    {0, 0, 1, 0, 1}, {0, 0, 1, 0, 0}, kNoCombination, true},
    InterlockCase{"CheckedNothingFitted", kCombinedClick, 0,                            {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, kNoCombination, true},
    InterlockCase{"Cleared",              kCombinedClick, 0,                            {0, 1, 1, 0, 0}, {0, 1, 1, 0, 0}, "", false}));

// Checking the beacon when it is not fitted is undone with kNoBeacon. Clearing it while it is not
// fitted also clears Always On and shows kNoBeacon. When the beacon is the only box on, Always On
// is checked with it. Clearing the beacon takes Always On with it. Beside radar or infrared, a
// checked beacon stays as it is.
INSTANTIATE_TEST_SUITE_P(BeaconSensor, InterlockTest, testing::Values(
    InterlockCase{"CheckedNotFitted",      kBeaconClick, kRadar | kInfrared,  {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, kNoBeacon, true},
    InterlockCase{"ClearedNotFitted",      kBeaconClick, 0,                   {0, 1, 0, 1, 0}, {0, 1, 0, 0, 0}, kNoBeacon, true},
    InterlockCase{"CheckedAsOnlySensor",   kBeaconClick, kBeacon,             {1, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, "", true},
    InterlockCase{"ClearedTakesAlwaysOn",  kBeaconClick, kBeacon | kRadar,    {0, 1, 0, 1, 0}, {0, 1, 0, 0, 0}, "", true},
    InterlockCase{"CheckedBesideRadar",    kBeaconClick, kBeacon | kRadar,    {1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, "", false},
    InterlockCase{"CheckedBesideInfrared", kBeaconClick, kBeacon | kInfrared, {1, 0, 1, 0, 0}, {1, 0, 1, 0, 0}, "", false}));

// With no beacon fitted, both beacon and Always On are cleared with kNoBeacon. Checking Always On
// while the beacon is off is undone with kBeaconOff. Clearing it while the beacon is the only
// sensor on checks it again silently. Every other row is left as clicked.
INSTANTIATE_TEST_SUITE_P(BeaconAlwaysOn, InterlockTest, testing::Values(
    InterlockCase{"CheckedNotFitted",                  kAlwaysOnClick, kRadar,             {1, 1, 0, 1, 0}, {0, 1, 0, 0, 0}, kNoBeacon, true},
    InterlockCase{"CheckedWithoutBeacon",              kAlwaysOnClick, kBeacon,            {0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}, kBeaconOff, true},
    InterlockCase{"ClearedWhileBeaconIsTheOnlySensor", kAlwaysOnClick, kBeacon,            {1, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, "", true},
    InterlockCase{"ClearedBesideRadar",                kAlwaysOnClick, kBeacon | kRadar,    {1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, "", false},
    InterlockCase{"ClearedBesideInfrared",             kAlwaysOnClick, kBeacon | kInfrared, {1, 0, 1, 0, 0}, {1, 0, 1, 0, 0}, "", false},
    InterlockCase{"ClearedWithoutBeacon",              kAlwaysOnClick, kBeacon,            {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, "", false},
    InterlockCase{"CheckedWithBeacon",                 kAlwaysOnClick, kBeacon,            {1, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, "", false}));

// Checking radar that is not fitted clears only radar, even while combined, and shows kNoRadar.
// Clearing it while combined checks it again with kRadarCombined. Clearing it so that the beacon
// is left alone checks Always On, whether or not radar is fitted, and says nothing.
INSTANTIATE_TEST_SUITE_P(RadarSensor, InterlockTest, testing::Values(
    InterlockCase{"CheckedNotFitted",                 kRadarClick, kBeacon | kInfrared,          {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, kNoRadar, true},
    InterlockCase{"CheckedNotFittedWhileCombined",    kRadarClick, kInfrared,                    {0, 1, 1, 0, 1}, {0, 0, 1, 0, 1}, kNoRadar, true},
    InterlockCase{"ClearedWhileCombined",             kRadarClick, kRadar | kInfrared,           {0, 0, 1, 0, 1}, {0, 1, 1, 0, 1}, kRadarCombined, true},
    InterlockCase{"CheckedWhileCombined",             kRadarClick, kRadar | kInfrared,           {1, 1, 1, 0, 1}, {1, 1, 1, 0, 1}, "", false},
    InterlockCase{"ClearedLeavingTheBeaconAlone",     kRadarClick, kBeacon | kRadar,             {1, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, "", true},
    InterlockCase{"ClearedNotFittedLeavingTheBeacon", kRadarClick, kBeacon,                      {1, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, "", true},
    InterlockCase{"ClearedBesideInfrared",            kRadarClick, kBeacon | kRadar | kInfrared, {1, 0, 1, 0, 0}, {1, 0, 1, 0, 0}, "", false},
    InterlockCase{"ClearedWithoutBeacon",             kRadarClick, kRadar,                       {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, "", false},
    InterlockCase{"Checked",                          kRadarClick, kBeacon | kRadar,             {1, 1, 0, 1, 0}, {1, 1, 0, 1, 0}, "", false}));

// Mirrors the radar rows: a check without the sensor is undone with kNoInfrared, and a clear while
// combined is undone with kInfraredCombined. A clear that leaves the beacon alone checks Always On
// silently.
INSTANTIATE_TEST_SUITE_P(InfraredSensor, InterlockTest, testing::Values(
    InterlockCase{"CheckedNotFitted",              kInfraredClick, kBeacon | kRadar,             {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, kNoInfrared, true},
    InterlockCase{"CheckedNotFittedWhileCombined", kInfraredClick, kRadar,                       {0, 1, 1, 0, 1}, {0, 1, 0, 0, 1}, kNoInfrared, true},
    InterlockCase{"ClearedWhileCombined",          kInfraredClick, kRadar | kInfrared,           {0, 1, 0, 0, 1}, {0, 1, 1, 0, 1}, kInfraredCombined, true},
    InterlockCase{"CheckedWhileCombined",          kInfraredClick, kRadar | kInfrared,           {0, 1, 1, 0, 1}, {0, 1, 1, 0, 1}, "", false},
    InterlockCase{"ClearedLeavingTheBeaconAlone",  kInfraredClick, kBeacon | kInfrared,          {1, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, "", true},
    InterlockCase{"ClearedBesideRadar",            kInfraredClick, kBeacon | kRadar | kInfrared, {1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, "", false},
    InterlockCase{"Checked",                       kInfraredClick, kBeacon | kInfrared,          {1, 0, 1, 1, 0}, {1, 0, 1, 1, 0}, "", false}));
// clang-format on

// A user clicking through the boxes of a logged-in device, one toggle at a time.
class InterlockScenario {
public:
    // The bench is created in the body because its profile must be assembled first. The login is
    // run for 1000 ms so that the fitted sensors are read from the device, not set by hand.
    explicit InterlockScenario(std::uint32_t sensorsFitted, std::uint32_t featureWord) {
        sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
        profile.sensorsFitted = sensorsFitted;
        profile.parameters[0x260] = featureWord;
        m_bench = std::make_unique<CVirtualBench>(profile);
        m_bench->session.Login();
        m_bench->Run(1000);
        EXPECT_TRUE(m_bench->session.Fields().m_loggedIn);
    }

    // Toggles the box and runs its handler; returns the messages it showed.
    Messages Toggle(int CDeviceFields::*box, Click click) {
        CTarvikSession& s = m_bench->session;
        m_bench->host.messages.clear();
        // 1 - x flips a 0/1 field. The session is captured by reference and the member pointer by
        // value, so the hook outlives this call safely for its next use.
        m_bench->host.editControls = [&s, box] { s.Fields().*box = 1 - s.Fields().*box; };
        s.OnFeatureBoxClicked(click);
        // Messages were cleared before the click, so only this click's messages come back.
        return m_bench->host.messages;
    }

    Boxes Now() const { return BoxesOf(m_bench->session); }

private:
    std::unique_ptr<CVirtualBench> m_bench;
};

TEST(InterlockScenarios, BeaconOnlyDeviceKeepsTheBeaconAlwaysOn) {
    InterlockScenario user(kBeacon, 0x000);
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_beaconSensor, kBeaconClick), Messages{});
    // A lone beacon brings Always On with it.
    EXPECT_EQ(user.Now(), (Boxes{1, 0, 0, 1, 0}));
    // Clearing "Beacon Always On" is undone without a word.
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_beaconAlwaysOn, kAlwaysOnClick), Messages{});
    EXPECT_EQ(user.Now(), (Boxes{1, 0, 0, 1, 0}));
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_beaconSensor, kBeaconClick), Messages{});
    // Clearing the beacon takes Always On too.
    EXPECT_EQ(user.Now(), (Boxes{0, 0, 0, 0, 0}));
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_radarSensor, kRadarClick), Messages{kNoRadar});
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_radarAndInfrared, kCombinedClick),
              Messages{kNoCombination});
    // With the beacon off, Always On is refused with kBeaconOff. No click has left a box on.
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_beaconAlwaysOn, kAlwaysOnClick), Messages{kBeaconOff});
    EXPECT_EQ(user.Now(), (Boxes{0, 0, 0, 0, 0}));
}

TEST(InterlockScenarios, CombinedSensorsHoldBothOn) {
    InterlockScenario user(kRadar | kInfrared, 0x000);
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_radarAndInfrared, kCombinedClick), Messages{});
    // Checking the combined box turns both sensors on.
    EXPECT_EQ(user.Now(), (Boxes{0, 1, 1, 0, 1}));
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_radarSensor, kRadarClick), Messages{kRadarCombined});
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_infraredSensor, kInfraredClick),
              Messages{kInfraredCombined});
    EXPECT_EQ(user.Now(), (Boxes{0, 1, 1, 0, 1}));
    // Once uncombined, each sensor may be turned off on its own.
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_radarAndInfrared, kCombinedClick), Messages{});
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_radarSensor, kRadarClick), Messages{});
    EXPECT_EQ(user.Now(), (Boxes{0, 0, 1, 0, 0}));
    // The beacon is not fitted, so its check is undone while infrared stays on.
    EXPECT_EQ(user.Toggle(&CDeviceFields::m_beaconSensor, kBeaconClick), Messages{kNoBeacon});
    EXPECT_EQ(user.Now(), (Boxes{0, 0, 1, 0, 0}));
}

// A bench that has not logged in has no sensors fitted in its fields, so every box falls under a
// not-fitted rule. Always On gets kNoBeacon, not kBeaconOff.
TEST(InterlockScenarios, BeforeTheFirstLoginNoSensorCanBeChecked) {
    CVirtualBench bench;
    const std::vector<std::tuple<int CDeviceFields::*, Click, std::string>> boxes = {
        {&CDeviceFields::m_beaconSensor, kBeaconClick, kNoBeacon},
        {&CDeviceFields::m_beaconAlwaysOn, kAlwaysOnClick, kNoBeacon},
        {&CDeviceFields::m_radarSensor, kRadarClick, kNoRadar},
        {&CDeviceFields::m_infraredSensor, kInfraredClick, kNoInfrared},
        {&CDeviceFields::m_radarAndInfrared, kCombinedClick, kNoCombination},
    };
    for (const auto& [box, click, message] : boxes) {
        bench.host.messages.clear();
        // The init-capture copies the structured binding, which the lambda could not capture by
        // name under C++17.
        bench.host.editControls = [&, box = box] { bench.session.Fields().*box = 1; };
        bench.session.OnFeatureBoxClicked(click);
        EXPECT_EQ(bench.host.messages, Messages{message});
        // Each click is undone, so every pass starts again from all zeros.
        EXPECT_EQ(BoxesOf(bench.session), (Boxes{0, 0, 0, 0, 0}));
    }
}

// The rule alone, as the command line applies it to the features it is asked
// for: no host, no fields, only boxes in and boxes and a message out.
TEST(FeatureClickRule, IsAPureFunctionOfTheBoxesTheSensorsAndTheClick) {
    // Radar and key sensor are checked, with only the beacon fitted.
    CFeatureWord clicked;
    clicked.Set(EFeature::RadarSensor, true);
    clicked.Set(EFeature::KeySensor, true);
    const CFeatureClick rule = ApplyFeatureClick(clicked, kBeacon, EFeature::RadarSensor);
    CFeatureWord undone;
    undone.Set(EFeature::KeySensor, true);
    // Radar is cleared and the key sensor kept. The beacon and Always On boxes stay clear, because
    // only the clicked box's rule runs.
    EXPECT_EQ(rule.boxes, undone);
    EXPECT_EQ(rule.message, kNoRadar);
    // Calling it twice with the same input gives the same boxes: no state is carried between
    // calls.
    EXPECT_EQ(ApplyFeatureClick(clicked, kBeacon, EFeature::RadarSensor).boxes, rule.boxes);

    // A box without a rule of its own comes back as it is, whatever the sensors.
    for (EFeature free : {EFeature::KeySensor, EFeature::Out2Pulsed, EFeature::EventsReadout,
                          EFeature::ShowLeds, EFeature::Feature11}) {
        // No sensors fitted at all, yet these boxes still come back unchanged with no message.
        const CFeatureClick none = ApplyFeatureClick(clicked, 0, free);
        EXPECT_EQ(none.boxes, clicked);
        EXPECT_EQ(none.message, "");
    }
}

}  // namespace
}  // namespace tarvik::test
