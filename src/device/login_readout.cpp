#include "device/login_readout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "app/tarvik_session.h"
#include "device/feature_word.h"
#include "protocol/byte_order.h"

namespace tarvik {
namespace {

constexpr std::uint8_t kSrId = 18;
constexpr std::uint8_t kVrId = 17;
constexpr std::uint8_t kTgId = 105;
constexpr std::uint8_t kPrId = 1;
constexpr int kFirstYear = 2010;
constexpr int kLastYear = 2040;

// Payload bytes from `first` on, up to the first zero byte and at most `count`.
std::string PayloadText(const CTstMsg& message, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = first; i < first + count && message.Payload(i) != 0; ++i) {
        text.push_back(static_cast<char>(message.Payload(i)));
    }
    return text;
}

std::string FormatNumber(const char* format, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool RequireId(CTarvikSession& session, const CTstMsg& message, std::uint8_t id,
               const char* refusal) {
    if (message.MessageId() == id) {
        return true;
    }
    session.Host().ShowMessage(refusal);
    return false;
}

}  // namespace

bool OnSR(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    if (!RequireId(session, message, kSrId, "Illegal response to SR command")) {
        return false;
    }
    std::string serial = PayloadText(message, 4, 8);
    std::replace_if(
        serial.begin(), serial.end(),
        [](char c) { return c < 0 || !std::isalnum(static_cast<unsigned char>(c)); }, '?');
    session.m_serialNumber = serial;
    return true;
}

bool OnVR(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    if (!RequireId(session, message, kVrId, "Illegal response to VR command")) {
        return false;
    }
    session.m_softwareVersionNumber = message.Payload(1);
    session.m_softwareVersion = FormatNumber("0x%02x", message.Payload(1));
    session.m_hardwareVersion = FormatNumber("0x%02x", message.Payload(0));
    session.m_sensorBlinkCount = 0;
    session.m_sensorPause = 0;
    session.m_keyBlinkCount = 0;
    session.m_keyBlinkPause = 0;
    session.Host().SetBlinkFieldsEditable(session.m_softwareVersionNumber > 4);
    session.Host().FieldsToControls();
    return true;
}

bool OnBS(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    const unsigned millivolts = ReadLE16(message, 4);
    const unsigned level = message.Payload(6);
    char voltage[32];
    std::snprintf(voltage, sizeof voltage, "%u.%03u V", millivolts / 1000, millivolts % 1000);
    session.m_batteryVoltage = voltage;
    session.m_batteryLevel = FormatNumber("%u %%", level);
    if (level <= 10) {
        session.Host().ShowMessage("Please replace the batteries\n\n         IMMEDIATELY !");
    } else if (level <= 20) {
        session.Host().ShowMessage("The batteries shold be replaced !");
    }
    return true;
}

bool OnTG(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    if (!RequireId(session, message, kTgId, "Illegal response to TG command")) {
        return false;
    }
    const int year = std::clamp(static_cast<int>(ReadLE16(message, 4)), kFirstYear, kLastYear);
    session.m_yearIndex = year - kFirstYear;
    session.m_monthIndex = std::clamp<int>(message.Payload(6), 1, 12) - 1;
    session.m_dayIndex = std::clamp<int>(message.Payload(7), 1, 31) - 1;
    // Payload byte 8, the day of the week, is not shown.
    session.m_hourIndex = std::min<int>(message.Payload(9), 23);
    session.m_minutes = FormatNumber("%02u", std::min<unsigned>(message.Payload(10), 59));
    session.m_seconds = FormatNumber("%02u", std::min<unsigned>(message.Payload(11), 59));
    return true;
}

bool OnPR260(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    if (!RequireId(session, message, kPrId, "Illegal response to PR command")) {
        return false;
    }
    UnpackFeatureWord(session, ReadBE32(message, 4));
    return true;
}

bool OnPR251(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    if (!RequireId(session, message, kPrId, "Illegal response to PRW command")) {
        return false;
    }
    session.m_pulseWidth = static_cast<std::int32_t>(ReadBE32(message, 4));
    session.m_out2PulseWidth = std::to_string(session.m_pulseWidth);
    return true;
}

bool OnWH(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    session.m_sensorsFitted = ReadLE32(message, 4);
    return true;
}

bool OnPR232(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    session.m_sensorPause = ReadBE32(message, 4);
    return true;
}

bool OnPR234(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    session.m_sensorBlinkCount = ReadBE32(message, 4);
    return true;
}

bool OnPR233(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    session.m_keyBlinkPause = ReadBE32(message, 4);
    return true;
}

bool OnPR235(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    session.m_keyBlinkCount = ReadBE32(message, 4);
    return true;
}

bool OnPG(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    session.m_passwordDlg.m_devicePassword = PayloadText(message, 4, 8);
    session.m_passwordDlg.m_passwordAccepted = false;
    return true;
}

bool OnLoginEnd(CTarvikSession& session, const CTstMsg&, const std::string&) {
    session.m_loggedIn = true;
    session.m_eventsRead = false;
    session.MakeDestinationFileName();
    // The feature boxes must agree with the sensors the device has.
    if ((session.m_sensorsFitted & 1u) == 0) {
        session.m_beaconSensor = 0;
        session.m_beaconAlwaysOn = 0;
    }
    if ((session.m_sensorsFitted & 4u) == 0) {
        session.m_infraredSensor = 0;
        session.m_radarAndInfrared = 0;
    }
    if ((session.m_sensorsFitted & 2u) == 0) {
        session.m_radarSensor = 0;
        session.m_radarAndInfrared = 0;
    }
    return true;
}

void CTarvikSession::MakeDestinationFileName() {
    const std::tm now = m_host.LocalTime();
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &now);
    m_destinationFile = m_serialNumber + "_" + stamp + ".txt";
}

}  // namespace tarvik
