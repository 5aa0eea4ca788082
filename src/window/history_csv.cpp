#include "window/history_csv.h"

#include <array>
#include <cstdio>
#include <vector>

#include "device/readout_file.h"

namespace tarvik {
namespace {

constexpr std::array<const char*, 9> kHeader = {
    "serial_number",      "row",    "day",          "type",
    "type_name",          "events", "recorded_utc", "battery_millivolts",
    "clock_drift_seconds"};

std::string Field(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line += (i > 0 ? "," : "") + Field(fields[i]);
    }
    return line + "\r\n";
}

// YYYY-MM-DD as the device's day says it, a day that is no date too.
std::string DayText(int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    return text;
}

std::string TypeName(int type) {
    return type >= 0 && type < 16 ? EventTypeName(type) : "";
}

}  // namespace

std::string HistoryChartCsv(const history::CDeviceChartData& data) {
    std::string csv = Line({kHeader.begin(), kHeader.end()});
    for (const history::CDayCount& day : data.days) {
        csv += Line({data.serialNumber, "events", DayText(day.day), std::to_string(day.type),
                     TypeName(day.type), std::to_string(day.count), "", "", ""});
    }
    for (const history::CVisitPoint& visit : data.visits) {
        csv += Line({data.serialNumber, "visit", "", "", "", "", visit.recordedUtc,
                     std::to_string(visit.batteryMillivolts),
                     visit.clockDriftSeconds ? std::to_string(*visit.clockDriftSeconds) : ""});
    }
    return csv;
}

}  // namespace tarvik
