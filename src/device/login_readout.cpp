#include "device/login_readout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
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

std::string FormatNumber(const char* format, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

bool OnSR(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, kSrId, "Illegal response to SR command")) {
        return false;
    }
    std::string serial = PayloadText(message, 4, 8);
    std::replace_if(
        serial.begin(), serial.end(),
        [](char c) { return c < 0 || !std::isalnum(static_cast<unsigned char>(c)); }, '?');
    fields.m_serialNumber = serial;
    return true;
}

bool OnVR(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, kVrId, "Illegal response to VR command")) {
        return false;
    }
    fields.m_softwareVersionNumber = message.Payload(1);
    fields.m_softwareVersion = FormatNumber("0x%02x", message.Payload(1));
    fields.m_hardwareVersion = FormatNumber("0x%02x", message.Payload(0));
    fields.m_sensorBlinkCount = 0;
    fields.m_sensorPause = 0;
    fields.m_keyBlinkCount = 0;
    fields.m_keyBlinkPause = 0;
    context.Host().SetBlinkFieldsEditable(fields.m_softwareVersionNumber > 4);
    context.Host().FieldsToControls();
    return true;
}

bool OnBS(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, kBsId, "Illegal response to BS command")) {
        return false;
    }
    const unsigned millivolts = ReadLE16(message, 4);
    const unsigned level = message.Payload(6);
    char voltage[32];
    std::snprintf(voltage, sizeof voltage, "%u.%03u V", millivolts / 1000, millivolts % 1000);
    fields.m_batteryVoltage = voltage;
    fields.m_batteryLevel = FormatNumber("%u %%", level);
    if (level <= 10) {
        context.Host().ShowMessage("Please replace the batteries\n\n         IMMEDIATELY !");
    } else if (level <= 20) {
        context.Host().ShowMessage("The batteries shold be replaced !");
    }
    return true;
}

bool OnTG(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, kTgId, "Illegal response to TG command")) {
        return false;
    }
    CDeviceClock clock;
    clock.year =
        std::clamp(static_cast<int>(ReadLE16(message, 4)), kFirstClockYear, kLastClockYear);
    clock.month = std::clamp<int>(message.Payload(6), 1, 12);
    clock.day = std::clamp<int>(message.Payload(7), 1, 31);
    // Payload byte 8, the day of the week, is not shown.
    clock.hour = std::min<int>(message.Payload(9), 23);
    clock.minute = std::min<unsigned>(message.Payload(10), 59);
    clock.second = std::min<unsigned>(message.Payload(11), 59);
    ShowClock(fields, clock);
    return true;
}

bool OnPR260(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string&) {
    if (!RequireAnswerId(context, message, kPrId, "Illegal response to PR command")) {
        return false;
    }
    ShowFeatureWord(fields, CFeatureWord(ReadBE32(message, 4)));
    return true;
}

bool OnPR251(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string&) {
    if (!RequireAnswerId(context, message, kPrId, "Illegal response to PRW command")) {
        return false;
    }
    fields.m_pulseWidth = static_cast<std::int32_t>(ReadBE32(message, 4));
    fields.m_out2PulseWidth = std::to_string(fields.m_pulseWidth);
    return true;
}

bool OnWH(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, kWhId, "Illegal response to WH command")) {
        return false;
    }
    fields.m_sensorsFitted = ReadLE32(message, 4);
    return true;
}

bool OnLoginEnd(CDeviceFields& fields, CStepContext& context, const CTstMsg&, const std::string&) {
    fields.m_loggedIn = true;
    fields.m_eventsRead = false;
    MakeDestinationFileName(fields, context.Host().LocalTime());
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
