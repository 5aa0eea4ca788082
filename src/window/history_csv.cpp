/*
 * Turns one device's chart data into CSV text. It writes the header from kHeader, then one
 * "events" record for each day count, then one "visit" record for each login. CsvRecord builds
 * every record from nine fields in the header's column order.
 */
#include "window/history_csv.h"

#include <array>
#include <cstdio>
#include <vector>

#include "device/readout_file.h"
#include "files/csv_text.h"

namespace tarvik {
namespace {

constexpr std::array<const char*, 9> kHeader = {
    "serial_number",      "row",    "day",          "type",
    "type_name",          "events", "recorded_utc", "battery_millivolts",
    "clock_drift_seconds"};

// YYYY-MM-DD as the device's day says it, a day that is no date too.
std::string DayText(int day) {
    char text[32];
    // The day is read as a decimal YYYYMMDD number, so 20261215 splits into 2026, 12 and 15 and
    // gives "2026-12-15". A number that is no real date is split the same way.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    return text;
}

std::string TypeName(int type) {
    // Only types 0 to 15 are looked up; any other type gets an empty name, while its number still
    // goes in the "type" column.
    return type >= 0 && type < 16 ? EventTypeName(type) : "";
}

}  // namespace

std::string HistoryChartCsv(const history::CDeviceChartData& data) {
    std::string csv = CsvRecord({kHeader.begin(), kHeader.end()});
    for (const history::CDayCount& day : data.days) {
        csv += CsvRecord({data.serialNumber, "events", DayText(day.day), std::to_string(day.type),
                          TypeName(day.type), std::to_string(day.count), "", "", ""});
    }
    for (const history::CVisitPoint& visit : data.visits) {
        csv += CsvRecord({data.serialNumber, "visit", "", "", "", "", visit.recordedUtc,
                          std::to_string(visit.batteryMillivolts),
                          visit.clockDriftSeconds ? std::to_string(*visit.clockDriftSeconds) : ""});
    }
    return csv;
}

}  // namespace tarvik
