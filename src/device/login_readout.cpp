#include "device/login_readout.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "device/device_fields.h"
#include "device/feature_word.h"
#include "engine/answer_id.h"
#include "engine/step_context.h"
#include "protocol/device_answers.h"

namespace tarvik {
namespace {

constexpr int kFirstYear = 2010;
constexpr int kLastYear = 2040;

std::string FormatNumber(const char* format, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

bool OnSR(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::SR, "Illegal response to SR command")) {
        return false;
    }
    fields.m_serialNumber = ShownDeviceText(ReadDeviceText(message));
    return true;
}

bool OnVR(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::VR, "Illegal response to VR command")) {
        return false;
    }
    const CVersionAnswer version = ReadVersion(message);
    fields.m_softwareVersionNumber = version.softwareVersion;
    fields.m_softwareVersion = FormatNumber("0x%02x", version.softwareVersion);
    fields.m_hardwareVersion = FormatNumber("0x%02x", version.hardwareVersion);
    fields.m_sensorBlinkCount = 0;
    fields.m_sensorPause = 0;
    fields.m_keyBlinkCount = 0;
    fields.m_keyBlinkPause = 0;
    context.FieldView().SetBlinkFieldsEditable(fields.m_softwareVersionNumber > 4);
    context.FieldView().FieldsToControls();
    return true;
}

bool OnBS(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::BS, "Illegal response to BS command")) {
        return false;
    }
    const CBatteryStatus battery = ReadBatteryStatus(message);
    const unsigned millivolts = battery.millivolts;
    const unsigned level = battery.percent;
    char voltage[32];
    std::snprintf(voltage, sizeof voltage, "%u.%03u V", millivolts / 1000, millivolts % 1000);
    fields.m_batteryVoltage = voltage;
    fields.m_batteryLevel = FormatNumber("%u %%", level);
    if (level <= 10) {
        context.Messages().ShowMessage("Please replace the batteries\n\n         IMMEDIATELY !");
    } else if (level <= 20) {
        context.Messages().ShowMessage("The batteries shold be replaced !");
    }
    return true;
}

bool OnTG(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::TG, "Illegal response to TG command")) {
        return false;
    }
    const CClockFields clock = ReadClock(message);
    const int year = std::clamp(static_cast<int>(clock.year), kFirstYear, kLastYear);
    fields.m_yearIndex = year - kFirstYear;
    fields.m_monthIndex = std::clamp<int>(clock.month, 1, 12) - 1;
    fields.m_dayIndex = std::clamp<int>(clock.date, 1, 31) - 1;
    // The day of the week is not shown.
    fields.m_hourIndex = std::min<int>(clock.hours, 23);
    fields.m_minutes = FormatNumber("%02u", std::min<unsigned>(clock.minutes, 59));
    fields.m_seconds = FormatNumber("%02u", std::min<unsigned>(clock.seconds, 59));
    return true;
}

bool OnPR260(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::PR, "Illegal response to PR command")) {
        return false;
    }
    UnpackFeatureWord(fields, ReadParameter(message).value);
    return true;
}

bool OnPR251(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::PR, "Illegal response to PRW command")) {
        return false;
    }
    fields.m_pulseWidth = static_cast<std::int32_t>(ReadParameter(message).value);
    fields.m_out2PulseWidth = std::to_string(fields.m_pulseWidth);
    return true;
}

bool OnWH(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::WH, "Illegal response to WH command")) {
        return false;
    }
    fields.m_sensorsFitted = ReadSensorsFitted(message);
    return true;
}

bool OnLoginEnd(CDeviceFields& fields, CStepContext& context, const CTstMsg&, const std::string&) {
    fields.m_loggedIn = true;
    fields.m_eventsRead = false;
    MakeDestinationFileName(fields, context.Clock().LocalTime());
    // The feature boxes must agree with the sensors the device has.
    if ((fields.m_sensorsFitted & kBeaconFitted) == 0) {
        fields.m_beaconSensor = 0;
        fields.m_beaconAlwaysOn = 0;
    }
    if ((fields.m_sensorsFitted & kInfraredFitted) == 0) {
        fields.m_infraredSensor = 0;
        fields.m_radarAndInfrared = 0;
    }
    if ((fields.m_sensorsFitted & kRadarFitted) == 0) {
        fields.m_radarSensor = 0;
        fields.m_radarAndInfrared = 0;
    }
    return true;
}

void MakeDestinationFileName(CDeviceFields& fields, const std::tm& now) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &now);
    fields.m_destinationFile = fields.m_serialNumber + "_" + stamp + ".txt";
}

}  // namespace tarvik
