/*
 * Handles each answer of the login readout. Every handler returns false at once when
 * RequireAnswerId rejects the answer's id. Otherwise it stores the decoded value in the device
 * state and mirrors it into the window fields through the field_view functions. OnLoginEnd runs
 * after the answers: it marks the login and names the readout file from the serial number shown by
 * OnSR. It then clears the features of sensors that the WH answer did not report as fitted, so
 * OnWH has to have run before it.
 */
#include "device/login_readout.h"

#include <algorithm>
#include <ctime>

#include "device/battery_charge.h"
#include "device/clock_drift.h"
#include "device/device_clock.h"
#include "device/device_fields.h"
#include "device/field_view.h"
#include "engine/answer_id.h"
#include "engine/step_context.h"
#include "protocol/device_answers.h"

namespace tarvik {
namespace {}  // namespace

bool OnSR(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::SR, "Illegal response to SR command")) {
        return false;
    }
    // The serial number placed in the fields here is what MakeDestinationFileName later builds the
    // file name from.
    data.state.serialNumber = ShownDeviceText(ReadDeviceText(message));
    ShowSerialNumber(data.fields, data.state.serialNumber);
    return true;
}

bool OnVR(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::VR, "Illegal response to VR command")) {
        return false;
    }
    const CVersionAnswer version = ReadVersion(message);
    CDeviceState& state = data.state;
    state.softwareVersion = version.softwareVersion;
    state.hardwareVersion = version.hardwareVersion;
    ShowVersions(data.fields, state.softwareVersion, state.hardwareVersion);
    // Read again further on, where the device keeps them.
    CDeviceParameters& parameters = state.settings.parameters;
    // Zeroing the blink settings means a device whose answers never set them shows 0 instead of
    // the values kept from the last device.
    parameters.sensorBlinkCount = 0;
    parameters.sensorPause = 0;
    parameters.keyBlinkCount = 0;
    parameters.keyBlinkPause = 0;
    ShowBlinkSettings(data.fields, parameters);
    // Only software versions above 4 allow the blink fields to be edited; version 4 leaves them
    // read-only and version 5 makes them editable.
    context.FieldView().SetBlinkFieldsEditable(state.softwareVersion > 4);
    context.FieldView().FieldsToControls();
    return true;
}

bool OnBS(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::BS, "Illegal response to BS command")) {
        return false;
    }
    const CBatteryStatus battery = ReadBatteryStatus(message);
    CDeviceState& state = data.state;
    state.batteryMillivolts = battery.millivolts;
    state.batteryPercent = battery.percent;
    ShowBattery(data.fields, state.batteryMillivolts, state.batteryPercent);
    // The empty threshold is checked first, so a level at or below both thresholds gets only the
    // stronger warning.
    if (state.batteryPercent <= kBatteryEmptyPercent) {
        context.Messages().ShowMessage("Please replace the batteries\n\n         IMMEDIATELY !");
    } else if (state.batteryPercent <= kBatteryLowPercent) {
        context.Messages().ShowMessage("The batteries shold be replaced !");
    }
    return true;
}

bool OnTG(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::TG, "Illegal response to TG command")) {
        return false;
    }
    const CClockFields answer = ReadClock(message);
    // clockAsRead keeps the raw answer, while clock holds the values clamped into the ranges the
    // combo rows can show.
    data.state.clockAsRead = answer;
    CDeviceClock& clock = data.state.clock;
    clock.year = std::clamp(static_cast<int>(answer.year), kFirstClockYear, kLastClockYear);
    // Months and days are clamped separately, so a day of 31 stays 31 even when the month is
    // February.
    clock.month = std::clamp<int>(answer.month, 1, 12);
    clock.day = std::clamp<int>(answer.date, 1, 31);
    // The day of the week is not shown.
    clock.hour = std::min<int>(answer.hours, 23);
    // These answer fields are unsigned, so only the upper limit is needed; for example, a minutes
    // value of 75 becomes 59.
    clock.minute = std::min<std::uint32_t>(answer.minutes, 59);
    clock.second = std::min<std::uint32_t>(answer.seconds, 59);
    // Against the PC's clock now, while the answer is fresh.
    data.state.clockDriftSeconds = ClockDriftSeconds(clock, context.Clock().LocalTime());
    ShowClock(data.fields, clock);
    return true;
}

bool OnPR260(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::PR, "Illegal response to PR command")) {
        return false;
    }
    // The constructor drops every bit above bit 11 of the value that was read.
    data.state.settings.features = CFeatureWord(ReadParameter(message).value);
    ShowFeatureWord(data.fields, data.state.settings.features);
    return true;
}

bool OnPR251(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::PR, "Illegal response to PRW command")) {
        return false;
    }
    // The pulse width is stored as read, with no limit applied, and then shown.
    data.state.settings.parameters.pulseWidth = ReadParameter(message).value;
    ShowPulseWidth(data.fields, data.state.settings.parameters.pulseWidth);
    return true;
}

bool OnWH(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::WH, "Illegal response to WH command")) {
        return false;
    }
    data.state.sensorsFitted = ReadSensorsFitted(message);
    data.fields.m_sensorsFitted = data.state.sensorsFitted;
    return true;
}

bool OnLoginEnd(CDeviceData& data, CStepContext& context, const CTstMsg&, const std::string&) {
    CDeviceFields& fields = data.fields;
    fields.m_loggedIn = true;
    // A fresh login starts with no events read from this device.
    fields.m_eventsRead = false;
    MakeDestinationFileName(fields, context.Clock().LocalTime());
    // The feature boxes must agree with the sensors the device has.
    CFeatureWord& features = data.state.settings.features;
    // The stored word and the boxes are filtered separately. Boxes changed since the PR260 answer
    // keep their own states, apart from those of unfitted sensors.
    features = WithoutUnfittedSensors(features, data.state.sensorsFitted);
    ShowFeatureWord(fields,
                    WithoutUnfittedSensors(FeatureWordOf(fields), data.state.sensorsFitted));
    return true;
}

CFeatureWord WithoutUnfittedSensors(CFeatureWord features, std::uint32_t sensorsFitted) {
    // RadarAndInfrared is cleared when either radar or infrared is missing. With only the beacon
    // fitted, both of those sensors and RadarAndInfrared are turned off, while the beacon features
    // stay as they were. KeySensor is never cleared here.
    if ((sensorsFitted & kBeaconFitted) == 0) {
        features.Set(EFeature::BeaconSensor, false);
        features.Set(EFeature::BeaconAlwaysOn, false);
    }
    if ((sensorsFitted & kInfraredFitted) == 0) {
        features.Set(EFeature::InfraredSensor, false);
        features.Set(EFeature::RadarAndInfrared, false);
    }
    if ((sensorsFitted & kRadarFitted) == 0) {
        features.Set(EFeature::RadarSensor, false);
        features.Set(EFeature::RadarAndInfrared, false);
    }
    return features;
}

std::string SerialAndTimeName(const std::string& serialNumber, const std::tm& time) {
    char stamp[32];
    // The stamp is 15 characters long, for example "20261216_031523", so the 32-byte buffer has
    // room for it.
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &time);
    return serialNumber + "_" + stamp;
}

void MakeDestinationFileName(CDeviceFields& fields, const std::tm& now) {
    // This appends ".txt" to the name built from the serial number and the time.
    fields.m_destinationFile = SerialAndTimeName(fields.m_serialNumber, now) + ".txt";
}

}  // namespace tarvik
