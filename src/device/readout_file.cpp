/*
 * Turns a readout header and event records into the text lines of a readout file, using the fixed
 * labels and tables declared with CReadoutHeader. ReadReadoutFile parses exactly this layout back,
 * so any change of order, spacing or format here must be made in the reader too.
 */
#include "device/readout_file.h"

#include <cstdio>

namespace tarvik {
namespace {

// printf into a text of any length.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    // Measures first with a null buffer, then writes into a string of that length. The size + 1
    // leaves room for the terminating zero that std::string keeps past its end.
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

const char* SwitchText(int value) {
    return value != 0 ? "ON" : "OFF";
}

}  // namespace

std::string ReadoutHeaderText(const CReadoutHeader& header) {
    // Room for any field values, not only those of a real calendar date.
    char readoutDate[96];
    std::strftime(readoutDate, sizeof readoutDate, "%Y-%m-%d %H:%M:%S", &header.readoutTime);
    std::string text = Format("Readout Date         \t%s\r\n\r\n", readoutDate);
    text += Format("Serial Number        \t%s\r\n", header.serialNumber.c_str());
    text += Format("Software Version     \t%s\r\n", header.softwareVersion.c_str());
    text += Format("Hardware Version     \t%s\r\n\r\n", header.hardwareVersion.c_str());
    text += Format("Battery Status       \t%s  %s\r\n\r\n", header.batteryVoltage.c_str(),
                   header.batteryLevel.c_str());
    text += "Features Setting:\r\n";
    // Each table entry pairs a label format with a pointer to member, so header.*line.value reads
    // that switch; any nonzero value prints ON.
    for (const CReadoutSwitchLine& line : kReadoutFeatureLines) {
        text += Format(line.format, SwitchText(header.*line.value));
    }
    text += "\r\n";
    text += Format("Out 2 Pulse Width    \t%d ms\r\n", header.pulseWidth);
    for (const CReadoutSettingLine& line : kReadoutSettingLines) {
        text += Format(line.format, header.*line.value);
    }
    text += "\r\n";
    for (std::size_t k = 0; k < kReadoutCounterNames.size(); ++k) {
        // Counters are unsigned, as the window shows them.
        text += Format("%s \t%05u\r\n", kReadoutCounterNames[k], header.counters[k]);
    }
    text += "\r\nEvents List:\r\n\r\n";
    return text;
}

std::string EventLine(const CEventRecord& event) {
    // With fields of their usual widths the line is 11 + 1 + 10 + 1 + 5 bytes before CR LF, which
    // is the length the reader checks.
    return Format("%s\t%4d-%02d-%02d\t%02d:%02d\r\n",
                  kReadoutEventTypeNames[static_cast<std::size_t>(event.type)], event.year,
                  event.month, event.day, event.hour, event.minute);
}

std::string EventTypeName(int type) {
    // at() throws std::out_of_range for a type outside 0 to 15; the erase then drops only the
    // trailing blanks.
    std::string name = kReadoutEventTypeNames.at(static_cast<std::size_t>(type));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

}  // namespace tarvik
