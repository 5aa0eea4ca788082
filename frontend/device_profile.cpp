/*
 * Builds the JSON profile that --simulate=FILE loads from what a snapshot read. It starts from the
 * default virtual Wardpost profile and overwrites the identity, battery, clock, counters, feature
 * word, kept parameters, sensors, password and events, so anything not overwritten keeps the
 * default value. The profile addresses parameters by number, while CDeviceParameters names them by
 * member pointer; kParameterNumbers maps one to the other. PutClock and PutSettings each fill one
 * part of the same profile before WardpostProfileJson writes the text.
 */
#include "frontend/device_profile.h"

#include <iterator>

#include "device/settings_template.h"
#include "sim/device_clock.h"
#include "sim/wardpost_profile.h"

namespace tarvik::frontend {

namespace {

// The parameter number under which the profile holds the feature word.
constexpr std::uint32_t kFeatureWordNumber = 0x260;

// The parameter number of each parameter the login reads beside the feature word.
struct CParameterNumber {
    std::uint32_t CDeviceParameters::*member;
    std::uint32_t number;
};
constexpr CParameterNumber kParameterNumbers[] = {
    {&CDeviceParameters::pulseWidth, 0x251},       {&CDeviceParameters::sensorPause, 0x232},
    {&CDeviceParameters::sensorBlinkCount, 0x234}, {&CDeviceParameters::keyBlinkPause, 0x233},
    {&CDeviceParameters::keyBlinkCount, 0x235},
};

// A linear search through the five rows. A member with no row gives 0.
std::uint32_t NumberOf(std::uint32_t CDeviceParameters::*member) {
    for (const CParameterNumber& row : kParameterNumbers) {
        if (row.member == member) {
            return row.number;
        }
    }
    return 0;
}

// The feature word and the parameters that the device's software keeps, over
// the default device's.
void PutSettings(const CDeviceState& device, sim::CWardpostProfile& profile) {
    profile.parameters[kFeatureWordNumber] = device.settings.features.Word();
    // KeptBy narrows the device's settings to those its software version keeps. Only the slots it
    // leaves set are written, so the rest keep the default profile's values.
    const CSettingsTemplate kept = KeptBy(TemplateOf(device.settings), device.softwareVersion);
    for (std::size_t i = 0; i < kParameterNames.size(); ++i) {
        if (kept.parameters[i]) {
            profile.parameters[NumberOf(kParameterNames[i].member)] = *kept.parameters[i];
        }
    }
}

// The clock as read; its offset only where the tool took it as it is, so
// that the offset measured is the device's own.
void PutClock(const CDeviceState& device, sim::CWardpostProfile& profile) {
    const CClockFields& read = device.clockAsRead;
    profile.clock = read;
    // Both a valid calendar date and a year within kFirstClockYear to kLastClockYear are required.
    // For any other clock, clockOffsetSeconds stays as DefaultWardpostProfile set it.
    const bool takenAsItIs =
        sim::IsCalendarValid(read) && read.year >= kFirstClockYear && read.year <= kLastClockYear;
    if (takenAsItIs) {
        profile.clockOffsetSeconds = device.clockDriftSeconds;
    }
}

}  // namespace

bool DeviceProfileJson(const CDeviceSnapshot& snapshot, std::string& text, std::string& error) {
    const CDeviceState& device = snapshot.device;
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.serialNumber = device.serialNumber;
    profile.hardwareVersion = device.hardwareVersion;
    profile.softwareVersion = device.softwareVersion;
    profile.batteryMillivolts = static_cast<std::uint16_t>(device.batteryMillivolts);
    profile.batteryPercent = static_cast<std::uint8_t>(device.batteryPercent);
    PutClock(device, profile);
    // Index i of profile.counters takes the counter that kCounterOrder[i] points to, so the
    // profile's order follows that table.
    for (std::size_t i = 0; i < kCounterOrder.size(); ++i) {
        profile.counters[i] = device.counters.*kCounterOrder[i];
    }
    PutSettings(device, profile);
    profile.sensorsFitted = device.sensorsFitted;
    profile.password = snapshot.password.value_or(std::string());
    // The default profile's events are removed first, so that the profile holds only the
    // snapshot's events, each encoded by EncodeEventRecord.
    profile.events.clear();
    for (const CEventRecord& record : snapshot.events) {
        profile.events.push_back(EncodeEventRecord(record));
    }
    // Without a snapshot password, profile.password is the empty string, and the LeftOut flag
    // tells WardpostProfileJson to treat it as absent.
    const sim::EProfilePassword password =
        snapshot.password ? sim::EProfilePassword::Written : sim::EProfilePassword::LeftOut;
    return sim::WardpostProfileJson(profile, password, text, error);
}

}  // namespace tarvik::frontend
