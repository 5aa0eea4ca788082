#include "device/login_readout.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "device/device_clock.h"
#include "device/device_fields.h"
#include "device/field_view.h"
#include "engine/answer_id.h"
#include "engine/step_context.h"
#include "protocol/byte_order.h"

namespace tarvik {
namespace {

constexpr std::uint8_t kSrId = 18;
constexpr std::uint8_t kVrId = 17;
constexpr std::uint8_t kTgId = 105;
constexpr std::uint8_t kWhId = 103;
constexpr std::uint8_t kBsId = 106;

}  // namespace

bool OnSR(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, kSrId, "Illegal response to SR command")) {
        return false;
    }
    std::string serial = PayloadText(message, 4, 8);
    std::replace_if(
        serial.begin(), serial.end(),
        [](char c) { return c < 0 || !std::isalnum(static_cast<unsigned char>(c)); }, '?');
    data.state.serialNumber = serial;
    ShowSerialNumber(data.fields, serial);
    return true;
}

bool OnVR(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, kVrId, "Illegal response to VR command")) {
        return false;
    }
    CDeviceState& state = data.state;
    state.softwareVersion = message.Payload(1);
    state.hardwareVersion = message.Payload(0);
    ShowVersions(data.fields, state.softwareVersion, state.hardwareVersion);
    // Read again further on, where the device keeps them.
    CDeviceParameters& parameters = state.settings.parameters;
    parameters.sensorBlinkCount = 0;
    parameters.sensorPause = 0;
    parameters.keyBlinkCount = 0;
    parameters.keyBlinkPause = 0;
    ShowBlinkSettings(data.fields, parameters);
    context.Host().SetBlinkFieldsEditable(state.softwareVersion > 4);
    context.Host().FieldsToControls();
    return true;
}

bool OnBS(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, kBsId, "Illegal response to BS command")) {
        return false;
    }
    CDeviceState& state = data.state;
    state.batteryMillivolts = ReadLE16(message, 4);
    state.batteryPercent = message.Payload(6);
    ShowBattery(data.fields, state.batteryMillivolts, state.batteryPercent);
    if (state.batteryPercent <= 10) {
        context.Host().ShowMessage("Please replace the batteries\n\n         IMMEDIATELY !");
    } else if (state.batteryPercent <= 20) {
        context.Host().ShowMessage("The batteries shold be replaced !");
    }
    return true;
}

bool OnTG(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, kTgId, "Illegal response to TG command")) {
        return false;
    }
    CDeviceClock& clock = data.state.clock;
    clock.year =
        std::clamp(static_cast<int>(ReadLE16(message, 4)), kFirstClockYear, kLastClockYear);
    clock.month = std::clamp<int>(message.Payload(6), 1, 12);
    clock.day = std::clamp<int>(message.Payload(7), 1, 31);
    // Payload byte 8, the day of the week, is not shown.
    clock.hour = std::min<int>(message.Payload(9), 23);
    clock.minute = std::min<unsigned>(message.Payload(10), 59);
    clock.second = std::min<unsigned>(message.Payload(11), 59);
    ShowClock(data.fields, clock);
    return true;
}

bool OnPR260(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, kPrId, "Illegal response to PR command")) {
        return false;
    }
    data.state.settings.features = CFeatureWord(ReadBE32(message, 4));
    ShowFeatureWord(data.fields, data.state.settings.features);
    return true;
}

bool OnPR251(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, kPrId, "Illegal response to PRW command")) {
        return false;
    }
    data.state.settings.parameters.pulseWidth = ReadBE32(message, 4);
    ShowPulseWidth(data.fields, data.state.settings.parameters.pulseWidth);
    return true;
}

bool OnWH(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, kWhId, "Illegal response to WH command")) {
        return false;
    }
    data.state.sensorsFitted = ReadLE32(message, 4);
    data.fields.m_sensorsFitted = data.state.sensorsFitted;
    return true;
}

bool OnLoginEnd(CDeviceData& data, CStepContext& context, const CTstMsg&, const std::string&) {
    CDeviceFields& fields = data.fields;
    fields.m_loggedIn = true;
    fields.m_eventsRead = false;
    MakeDestinationFileName(fields, context.Host().LocalTime());
    // The feature boxes must agree with the sensors the device has.
    CFeatureWord& features = data.state.settings.features;
    features = WithoutUnfittedSensors(features, data.state.sensorsFitted);
    ShowFeatureWord(fields,
                    WithoutUnfittedSensors(FeatureWordOf(fields), data.state.sensorsFitted));
    return true;
}

CFeatureWord WithoutUnfittedSensors(CFeatureWord features, std::uint32_t sensorsFitted) {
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

void MakeDestinationFileName(CDeviceFields& fields, const std::tm& now) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &now);
    fields.m_destinationFile = fields.m_serialNumber + "_" + stamp + ".txt";
}

}  // namespace tarvik
