#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvik::history {

// What the history's queries answer, in plain types that the command line
// and the window both show. Times of the PC are UTC, "YYYY-MM-DDTHH:MM:SSZ";
// a device's date and time is packed as the number YYYYMMDDhhmm (its day
// YYYYMMDD), as the device's own fields, unchecked.

// A device as its history sums it up.
struct CDeviceSummary {
    std::string serialNumber;
    // The last record of any kind.
    std::string lastVisitUtc;
    // From the last login; none before one.
    std::optional<int> softwareVersion;
    std::optional<int> batteryMillivolts;
    // Battery at the last login less the one before; none with fewer than two.
    std::optional<int> batteryTrendMillivolts;
    // Events stored from the readouts since the login before the last.
    std::int64_t eventsSincePreviousVisit = 0;
    // Whole days since the last readout, clear, write, update or service
    // visit that was done.
    std::optional<std::int64_t> daysSinceLastService;
};

// One line of a device's timeline.
struct CTimelineEntry {
    std::string uid;
    std::string recordedUtc;
    // "login", "events-readout", "clock-set", …
    std::string kind;
    // "done", "failed" or "refused".
    std::string outcome;
    std::string message;
    // The kind's own facts in a line: old → new, file and SHA-256, battery.
    std::string details;
    std::string operatorName;
    std::string host;
    std::string toolVersion;
};

enum class EPeriod { Day, Week, Month };

// Which events a query is about.
struct CEventQuery {
    std::string serialNumber;
    std::optional<int> fromDay;  // YYYYMMDD, inclusive
    std::optional<int> toDay;    // YYYYMMDD, inclusive
    std::optional<int> type;     // 0 to 15
};

// Events of one type in one period.
struct CEventCount {
    // "2026-12-15", "2026-W51" or "2026-12".
    std::string period;
    int type = 0;
    std::int64_t count = 0;
};

// One stored event.
struct CStoredEvent {
    std::int64_t at = 0;  // YYYYMMDDhhmm
    int type = 0;
    // Among the equal events (same time, same type) of its readout.
    int ordinal = 0;
};

// A login's readings, for the charts across visits.
struct CVisitPoint {
    std::string recordedUtc;
    int batteryMillivolts = 0;
    std::optional<std::int64_t> clockDriftSeconds;
};

// Events of one type on one day, for the chart of events per day.
struct CDayCount {
    int day = 0;  // YYYYMMDD
    int type = 0;
    std::int64_t count = 0;
};

// Everything the History window draws for one device.
struct CDeviceChartData {
    std::string serialNumber;
    std::vector<CDayCount> days;
    std::vector<CVisitPoint> visits;
};

}  // namespace tarvik::history
