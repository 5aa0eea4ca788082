#include "device/settings_writes.h"

#include <cstdio>

#include "app/tarvik_session.h"
#include "device/feature_word.h"
#include "protocol/token_readers.h"

namespace tarvik {
namespace {

// "PW <number> b3 b2 b1 b0": parameter values travel most significant byte first.
std::string ParameterWrite(const char* number, std::uint32_t value) {
    char text[48];
    std::snprintf(text, sizeof text, "PW %s %02x %02x %02x %02x", number, (value >> 24) & 0xFFu,
                  (value >> 16) & 0xFFu, (value >> 8) & 0xFFu, value & 0xFFu);
    return text;
}

}  // namespace

bool BuildTS(CTarvikSession& session, std::string& commandText) {
    char text[64];
    // The day of the week is always sent as 1; the device does not use it.
    std::snprintf(text, sizeof text, "TS %4d %02d %02d 1 %02d %02u %02u",
                  session.m_yearIndex + 2010, session.m_monthIndex + 1, session.m_dayIndex + 1,
                  session.m_hourIndex, ParseDecimal(session.m_minutes),
                  ParseDecimal(session.m_seconds));
    commandText = text;
    return true;
}

bool BuildPW260(CTarvikSession& session, std::string& commandText) {
    commandText = ParameterWrite("260", PackFeatureWord(session));
    return true;
}

bool BuildPW251(CTarvikSession& session, std::string& commandText) {
    commandText = ParameterWrite("251", static_cast<std::uint32_t>(session.m_pulseWidth));
    return true;
}

bool BuildPW234(CTarvikSession& session, std::string& commandText) {
    commandText = ParameterWrite("234", session.m_sensorBlinkCount);
    return true;
}

bool BuildPW232(CTarvikSession& session, std::string& commandText) {
    commandText = ParameterWrite("232", session.m_sensorPause);
    return true;
}

bool BuildPW235(CTarvikSession& session, std::string& commandText) {
    commandText = ParameterWrite("235", session.m_keyBlinkCount);
    return true;
}

bool BuildPW233(CTarvikSession& session, std::string& commandText) {
    commandText = ParameterWrite("233", session.m_keyBlinkPause);
    return true;
}

}  // namespace tarvik
