#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history/history_rows.h"

namespace tarvik::history {

// What a history answers about its devices: the command line's queries and
// the History window read through this. None, with LastError() saying why,
// when the database could not answer.
class CHistoryQueries {
public:
    virtual ~CHistoryQueries() = default;

    // Every device, by serial number.
    virtual std::optional<std::vector<CDeviceSummary>> Devices() = 0;
    // A device's records, oldest first.
    virtual std::optional<std::vector<CTimelineEntry>> Timeline(const std::string& serial) = 0;
    // Counts per period and type, periods in order, types in order within one.
    virtual std::optional<std::vector<CEventCount>> CountEvents(const CEventQuery& query,
                                                                EPeriod period) = 0;
    // The events themselves, in device time, then type and ordinal.
    virtual std::optional<std::vector<CStoredEvent>> Events(const CEventQuery& query) = 0;
    // Events per day and the logins' readings, for the charts.
    virtual std::optional<CDeviceChartData> ChartData(const std::string& serial) = 0;
    virtual const std::string& LastError() const = 0;
};

}  // namespace tarvik::history
