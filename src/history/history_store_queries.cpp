/*
 * Reads the history for display: a summary of each device, a device's timeline, event counts by
 * day, week or month, the events themselves and a device's chart data. Each method runs its SQL
 * through the store's connection with bound values and turns the rows into result types with the
 * small cell helpers below. On any failed query it returns nullopt with the reason in the shared
 * lastError. Counts come from event_days, the sums that RecountEventDays keeps, while Events reads
 * the events table itself.
 */
#include <map>

#include "history/history_store.h"
#include "history/history_store_state.h"
#include "history/record_kinds.h"
#include "history/utc_time.h"

namespace tarvik::history {
namespace {

std::string Column(const CSqlRow& row, std::size_t index) {
    return TextOf(row.at(index));
}

std::int64_t NumberAt(const CSqlRow& row, std::size_t index) {
    return IntegerOf(row.at(index));
}

int IntAt(const CSqlRow& row, std::size_t index) {
    return static_cast<int>(IntegerOf(row.at(index)));
}

// A null cell gives nullopt, rather than being passed to IntegerOf.
std::optional<std::int64_t> OptionalNumber(const CSqlRow& row, std::size_t index) {
    return IsNull(row.at(index)) ? std::nullopt : std::optional<std::int64_t>(NumberAt(row, index));
}

// Pads a month, day or week to two digits: 5 gives "05", 12 gives "12".
std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// A day YYYYMMDD as the period it falls in: "2026-12-15", "2026-W51" or
// "2026-12". A day that is no date (the device keeps its fields unchecked)
// has no ISO week: it stands as itself.
std::string PeriodOf(int day, EPeriod period) {
    // Worked: 20261215 gives year 2026, month 12 and day 15. As a Day it is "2026-12-15", as a
    // Month "2026-12". A Week uses the ISO year from IsoWeekOf, not the calendar year, since days
    // at a year's edge can belong to a week of the year next to it.
    const int year = day / 10000;
    const int month = day / 100 % 100;
    const int dayOfMonth = day % 100;
    const std::string month_ = std::to_string(year) + "-" + TwoDigits(month);
    const std::string date = month_ + "-" + TwoDigits(dayOfMonth);
    switch (period) {
        case EPeriod::Day:
            return date;
        case EPeriod::Month:
            return month_;
        case EPeriod::Week: {
            const std::optional<CIsoWeek> week = IsoWeekOf(year, month, dayOfMonth);
            if (!week) {
                return date;
            }
            return std::to_string(week->year) + "-W" + TwoDigits(week->week);
        }
    }
    // Reached only for a period outside the cases above.
    return date;
}

// The WHERE clause and its values for the events a query is about, on a
// table whose time is `column` in units of `perDay` to a day (1 for days
// YYYYMMDD, 10000 for times YYYYMMDDhhmm): plain bounds on the column, so
// that its index serves them.
std::string EventFilter(const CEventQuery& query, const std::string& column, std::int64_t perDay,
                        CSqlValues& values) {
    // `values` is replaced, not appended to, and gets its entries in placeholder order. The upper
    // bound is the last unit of toDay: with perDay 10000, toDay 20261215 gives 202612159999, and
    // with perDay 1 it gives 20261215 itself. A missing bound or type leaves the query open on
    // that side.
    std::string where = " WHERE serial = ?";
    values = {Text(query.serialNumber)};
    if (query.fromDay) {
        where += " AND " + column + " >= ?";
        values.push_back(Number(*query.fromDay * perDay));
    }
    if (query.toDay) {
        where += " AND " + column + " <= ?";
        values.push_back(Number(*query.toDay * perDay + perDay - 1));
    }
    if (query.type) {
        where += " AND type = ?";
        values.push_back(Number(*query.type));
    }
    return where;
}

// Joins the non-empty parts with ", ": {"a", "", "b"} gives "a, b", so a detail a row lacks leaves
// no stray comma.
std::string Joined(const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& part : parts) {
        if (!part.empty()) {
            line += (line.empty() ? "" : ", ") + part;
        }
    }
    return line;
}

// The columns of a timeline line's details, by the table they come from.
constexpr const char* kTimelineSql =
    "SELECT r.uid, r.recorded_utc, r.kind, r.outcome, r.message, r.operator, r.host,"
    " r.tool_version,"
    " l.software_version, l.battery_mv, l.battery_percent, l.clock_drift_s,"
    " d.events_written, d.complete, d.file_path, d.file_sha256,"
    " a.old_value, a.new_value, a.file_name, a.file_sha256, a.lines_sent"
    " FROM service_records r"
    " LEFT JOIN logins l ON l.uid = r.uid"
    " LEFT JOIN readouts d ON d.uid = r.uid"
    " LEFT JOIN actions a ON a.uid = r.uid"
    " WHERE r.serial = ? ORDER BY r.recorded_utc, r.uid";

// Which left join matched decides the line: a login has a software version, a readout a count of
// events written, and an action an old value. They are checked in that order and the first
// non-null one wins; a record with none of them has no details. The indices follow kTimelineSql's
// column order.
std::string TimelineDetails(const CSqlRow& row) {
    if (!IsNull(row.at(8))) {
        const std::optional<std::int64_t> drift = OptionalNumber(row, 11);
        return Joined({"software " + Column(row, 8),
                       "battery " + Column(row, 9) + " mV (" + Column(row, 10) + " %)",
                       drift ? "clock drift " + std::to_string(*drift) + " s" : ""});
    }
    if (!IsNull(row.at(12))) {
        // The count reads "1 event" or "12 events", followed by completeness and the file and its
        // hash when there is one.
        const std::int64_t events = NumberAt(row, 12);
        return Joined({std::to_string(events) + (events == 1 ? " event" : " events"),
                       NumberAt(row, 13) != 0 ? "complete" : "incomplete", Column(row, 14),
                       Column(row, 15).empty() ? "" : "SHA-256 " + Column(row, 15)});
    }
    if (!IsNull(row.at(16))) {
        // A visit's report is kept whole, in the record and in its file; its
        // line in the timeline names the file, and the message sums it up.
        const bool report = Column(row, 2) == RecordKind(EServiceAction::ServiceVisit);
        const std::string oldValue = Column(row, 16);
        // For a service visit the new value is left out of the line.
        const std::string newValue = report ? std::string() : Column(row, 17);
        const std::optional<std::int64_t> lines = OptionalNumber(row, 20);
        return Joined({oldValue.empty() && newValue.empty() ? "" : oldValue + " → " + newValue,
                       Column(row, 18), Column(row, 19).empty() ? "" : "SHA-256 " + Column(row, 19),
                       lines ? std::to_string(*lines) + " lines sent" : ""});
    }
    return {};
}

}  // namespace

// Builds one summary per serial from four kinds of queries: last record, last two logins, last
// done service, and an event count per device. A std::map keyed by serial sorts the result by
// serial.
std::optional<std::vector<CDeviceSummary>> CHistoryStore::Devices() {
    std::string& error = m_state->lastError;
    // Records made before a login named the device are no device's.
    std::map<std::string, CDeviceSummary> devices;
    const std::optional<CSqlResult> visits = Connection().Execute(
        "SELECT serial, MAX(recorded_utc) FROM service_records"
        " WHERE serial <> ? GROUP BY serial",
        {Text("")}, error);
    if (!visits) {
        return std::nullopt;
    }
    for (const CSqlRow& row : visits->rows) {
        CDeviceSummary& device = devices[Column(row, 0)];
        device.serialNumber = Column(row, 0);
        device.lastVisitUtc = Column(row, 1);
    }
    // The last two logins of each device, newest first.
    std::map<std::string, std::vector<std::string>> loginTimes;
    const std::optional<CSqlResult> logins = Connection().Execute(
        "SELECT r.serial, r.recorded_utc, l.software_version, l.battery_mv"
        " FROM logins l JOIN service_records r ON r.uid = l.uid"
        " ORDER BY r.serial, r.recorded_utc DESC, r.uid DESC",
        {}, error);
    if (!logins) {
        return std::nullopt;
    }
    // Rows come newest first within each serial, so a serial's first row sets its version and
    // battery, and its second gives the trend, newest minus previous: 3600 mV after 3650 mV gives
    // -50. Later logins only add their time.
    for (const CSqlRow& row : logins->rows) {
        std::vector<std::string>& times = loginTimes[Column(row, 0)];
        CDeviceSummary& device = devices[Column(row, 0)];
        const int battery = IntAt(row, 3);
        if (times.empty()) {
            device.softwareVersion = IntAt(row, 2);
            device.batteryMillivolts = battery;
        } else if (times.size() == 1) {
            device.batteryTrendMillivolts = *device.batteryMillivolts - battery;
        }
        times.push_back(Column(row, 1));
    }
    const std::optional<CSqlResult> services = Connection().Execute(
        "SELECT serial, kind, MAX(recorded_utc) FROM service_records"
        " WHERE outcome = ? GROUP BY serial, kind",
        {Text(OutcomeWord(EActionOutcome::Done))}, error);
    if (!services) {
        return std::nullopt;
    }
    std::map<std::string, std::string> lastService;
    // Only kinds that IsServiceKind accepts count, and the latest of them is the greatest
    // recorded_utc text.
    for (const CSqlRow& row : services->rows) {
        std::string& last = lastService[Column(row, 0)];
        if (IsServiceKind(Column(row, 1).c_str())) {
            last = std::max(last, Column(row, 2));
        }
    }
    const std::int64_t now = UtcSecondsNow();
    std::vector<CDeviceSummary> summaries;
    for (auto& [serial, device] : devices) {
        const std::vector<std::string>& times = loginTimes[serial];
        // The previous visit is the second newest login; events of readouts recorded at or after
        // it are counted.
        const std::string since = times.size() >= 2 ? times[1] : std::string();
        const std::optional<CSqlValue> events = Connection().FirstValue(
            "SELECT COUNT(*) FROM events e"
            " JOIN service_records r ON r.uid = e.readout_uid"
            " WHERE r.serial = ? AND r.recorded_utc >= ?",
            {Text(serial), Text(since)}, error);
        if (!events) {
            return std::nullopt;
        }
        device.eventsSincePreviousVisit = IntegerOf(*events);
        // Whole days, rounded down: a service 302400 s ago (3.5 days) gives 3. This is set only
        // when UtcSeconds reads a time from the text.
        if (const std::optional<std::int64_t> servicedAt = UtcSeconds(lastService[serial])) {
            device.daysSinceLastService = (now - *servicedAt) / 86400;
        }
        summaries.push_back(device);
    }
    return summaries;
}

// One entry per record of the serial, in time order with uid breaking ties, with its details built
// by TimelineDetails.
std::optional<std::vector<CTimelineEntry>> CHistoryStore::Timeline(const std::string& serial) {
    const std::optional<CSqlResult> records =
        Connection().Execute(kTimelineSql, {Text(serial)}, m_state->lastError);
    if (!records) {
        return std::nullopt;
    }
    std::vector<CTimelineEntry> entries;
    for (const CSqlRow& row : records->rows) {
        entries.push_back({Column(row, 0), Column(row, 1), Column(row, 2), Column(row, 3),
                           Column(row, 4), TimelineDetails(row), Column(row, 5), Column(row, 6),
                           Column(row, 7)});
    }
    return entries;
}

// The counts per day and type come from event_days and are folded into the period's labels. The
// map keyed by label and type sums the days of one period. Worked: Month, with 2 events of type 3
// on 20261201 and 5 on 20261215, gives one row: "2026-12", type 3, 7.
std::optional<std::vector<CEventCount>> CHistoryStore::CountEvents(const CEventQuery& filter,
                                                                   EPeriod period) {
    CSqlValues values;
    const std::string sql = "SELECT day, type, SUM(count) FROM event_days" +
                            EventFilter(filter, "day", 1, values) + " GROUP BY day, type";
    const std::optional<CSqlResult> days = Connection().Execute(sql, values, m_state->lastError);
    if (!days) {
        return std::nullopt;
    }
    // Labels of days, weeks and months all sort as their periods do.
    std::map<std::pair<std::string, int>, std::int64_t> counts;
    for (const CSqlRow& row : days->rows) {
        counts[{PeriodOf(IntAt(row, 0), period), IntAt(row, 1)}] += NumberAt(row, 2);
    }
    std::vector<CEventCount> rows;
    for (const auto& [key, count] : counts) {
        rows.push_back({key.first, key.second, count});
    }
    return rows;
}

// Reads the events themselves, with bounds on `at` in YYYYMMDDhhmm, ordered by time, type and
// ordinal.
std::optional<std::vector<CStoredEvent>> CHistoryStore::Events(const CEventQuery& filter) {
    CSqlValues values;
    const std::string where = EventFilter(filter, "at", 10000, values);
    const std::optional<CSqlResult> stored = Connection().Execute(
        "SELECT at, type, ordinal FROM events" + where + " ORDER BY at, type, ordinal", values,
        m_state->lastError);
    if (!stored) {
        return std::nullopt;
    }
    std::vector<CStoredEvent> events;
    for (const CSqlRow& row : stored->rows) {
        events.push_back({NumberAt(row, 0), IntAt(row, 1), IntAt(row, 2)});
    }
    return events;
}

// Two queries fill the chart: the device's event_days rows by day and type, then each login's
// time, battery and clock drift, which may be null. A failure in either query returns nullopt,
// dropping what was already filled.
std::optional<CDeviceChartData> CHistoryStore::ChartData(const std::string& serial) {
    CDeviceChartData chart;
    chart.serialNumber = serial;
    const std::optional<CSqlResult> days = Connection().Execute(
        "SELECT day, type, count FROM event_days WHERE serial = ?"
        " ORDER BY day, type",
        {Text(serial)}, m_state->lastError);
    if (!days) {
        return std::nullopt;
    }
    for (const CSqlRow& row : days->rows) {
        chart.days.push_back({IntAt(row, 0), IntAt(row, 1), NumberAt(row, 2)});
    }
    const std::optional<CSqlResult> visits = Connection().Execute(
        "SELECT r.recorded_utc, l.battery_mv, l.clock_drift_s"
        " FROM logins l JOIN service_records r ON r.uid = l.uid"
        " WHERE r.serial = ? ORDER BY r.recorded_utc, r.uid",
        {Text(serial)}, m_state->lastError);
    if (!visits) {
        return std::nullopt;
    }
    for (const CSqlRow& row : visits->rows) {
        chart.visits.push_back({Column(row, 0), IntAt(row, 1), OptionalNumber(row, 2)});
    }
    return chart;
}

}  // namespace tarvik::history
