#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <map>

#include "history/history_store.h"
#include "history/history_store_state.h"
#include "history/record_kinds.h"
#include "history/sql_run.h"

namespace tarvik::history {
namespace {

std::string Column(const QSqlQuery& query, int index) {
    return query.value(index).toString().toStdString();
}

std::optional<std::int64_t> OptionalNumber(const QSqlQuery& query, int index) {
    const QVariant value = query.value(index);
    return value.isNull() ? std::nullopt : std::optional<std::int64_t>(value.toLongLong());
}

std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// A day YYYYMMDD as the period it falls in: "2026-12-15", "2026-W51" or
// "2026-12". A day that is no date (the device keeps its fields unchecked)
// has no ISO week: it stands as itself.
std::string PeriodOf(int day, EPeriod period) {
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
            const QDate calendar(year, month, dayOfMonth);
            if (!calendar.isValid()) {
                return date;
            }
            int weekYear = 0;
            const int week = calendar.weekNumber(&weekYear);
            return std::to_string(weekYear) + "-W" + TwoDigits(week);
        }
    }
    return date;
}

// The WHERE clause and its values for the events a query is about, on a
// table whose time is `column` in units of `perDay` to a day (1 for days
// YYYYMMDD, 10000 for times YYYYMMDDhhmm): plain bounds on the column, so
// that its index serves them.
QString EventFilter(const CEventQuery& query, const QString& column, std::int64_t perDay,
                    QVariantList& values) {
    QString where = QStringLiteral(" WHERE serial = ?");
    values = {Text(query.serialNumber)};
    if (query.fromDay) {
        where += QStringLiteral(" AND ") + column + QStringLiteral(" >= ?");
        values.push_back(Number(*query.fromDay * perDay));
    }
    if (query.toDay) {
        where += QStringLiteral(" AND ") + column + QStringLiteral(" <= ?");
        values.push_back(Number(*query.toDay * perDay + perDay - 1));
    }
    if (query.type) {
        where += QStringLiteral(" AND type = ?");
        values.push_back(Number(*query.type));
    }
    return where;
}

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

std::string TimelineDetails(const QSqlQuery& row) {
    if (!row.value(8).isNull()) {
        const std::optional<std::int64_t> drift = OptionalNumber(row, 11);
        return Joined({"software " + Column(row, 8),
                       "battery " + Column(row, 9) + " mV (" + Column(row, 10) + " %)",
                       drift ? "clock drift " + std::to_string(*drift) + " s" : ""});
    }
    if (!row.value(12).isNull()) {
        const std::int64_t events = row.value(12).toLongLong();
        return Joined({std::to_string(events) + (events == 1 ? " event" : " events"),
                       row.value(13).toLongLong() != 0 ? "complete" : "incomplete", Column(row, 14),
                       Column(row, 15).empty() ? "" : "SHA-256 " + Column(row, 15)});
    }
    if (!row.value(16).isNull()) {
        // A visit's report is kept whole, in the record and in its file; its
        // line in the timeline names the file, and the message sums it up.
        const bool report = Column(row, 2) == RecordKind(EServiceAction::ServiceVisit);
        const std::string oldValue = Column(row, 16);
        const std::string newValue = report ? std::string() : Column(row, 17);
        const std::optional<std::int64_t> lines = OptionalNumber(row, 20);
        return Joined({oldValue.empty() && newValue.empty() ? "" : oldValue + " → " + newValue,
                       Column(row, 18), Column(row, 19).empty() ? "" : "SHA-256 " + Column(row, 19),
                       lines ? std::to_string(*lines) + " lines sent" : ""});
    }
    return {};
}

}  // namespace

std::optional<std::vector<CDeviceSummary>> CHistoryStore::Devices() {
    std::string& error = m_state->lastError;
    QSqlQuery query(Database());
    // Records made before a login named the device are no device's.
    std::map<std::string, CDeviceSummary> devices;
    if (!RunSql(query,
                QStringLiteral("SELECT serial, MAX(recorded_utc) FROM service_records"
                               " WHERE serial <> ? GROUP BY serial"),
                {Text("")}, error)) {
        return std::nullopt;
    }
    while (query.next()) {
        CDeviceSummary& device = devices[Column(query, 0)];
        device.serialNumber = Column(query, 0);
        device.lastVisitUtc = Column(query, 1);
    }
    // The last two logins of each device, newest first.
    std::map<std::string, std::vector<std::string>> loginTimes;
    if (!RunSql(query,
                QStringLiteral("SELECT r.serial, r.recorded_utc, l.software_version, l.battery_mv"
                               " FROM logins l JOIN service_records r ON r.uid = l.uid"
                               " ORDER BY r.serial, r.recorded_utc DESC, r.uid DESC"),
                {}, error)) {
        return std::nullopt;
    }
    while (query.next()) {
        std::vector<std::string>& times = loginTimes[Column(query, 0)];
        CDeviceSummary& device = devices[Column(query, 0)];
        const int battery = query.value(3).toInt();
        if (times.empty()) {
            device.softwareVersion = query.value(2).toInt();
            device.batteryMillivolts = battery;
        } else if (times.size() == 1) {
            device.batteryTrendMillivolts = *device.batteryMillivolts - battery;
        }
        times.push_back(Column(query, 1));
    }
    if (!RunSql(query,
                QStringLiteral("SELECT serial, kind, MAX(recorded_utc) FROM service_records"
                               " WHERE outcome = ? GROUP BY serial, kind"),
                {Text(OutcomeWord(EActionOutcome::Done))}, error)) {
        return std::nullopt;
    }
    std::map<std::string, std::string> lastService;
    while (query.next()) {
        std::string& last = lastService[Column(query, 0)];
        if (IsServiceKind(Column(query, 1).c_str())) {
            last = std::max(last, Column(query, 2));
        }
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<CDeviceSummary> summaries;
    for (auto& [serial, device] : devices) {
        const std::vector<std::string>& times = loginTimes[serial];
        const std::string since = times.size() >= 2 ? times[1] : std::string();
        if (!RunSql(query,
                    QStringLiteral("SELECT COUNT(*) FROM events e"
                                   " JOIN service_records r ON r.uid = e.readout_uid"
                                   " WHERE r.serial = ? AND r.recorded_utc >= ?"),
                    {Text(serial), Text(since)}, error) ||
            !query.next()) {
            return std::nullopt;
        }
        device.eventsSincePreviousVisit = query.value(0).toLongLong();
        const std::string& serviced = lastService[serial];
        const QDateTime servicedAt =
            QDateTime::fromString(QString::fromStdString(serviced), Qt::ISODate);
        if (servicedAt.isValid()) {
            device.daysSinceLastService = servicedAt.secsTo(now) / 86400;
        }
        summaries.push_back(device);
    }
    return summaries;
}

std::optional<std::vector<CTimelineEntry>> CHistoryStore::Timeline(const std::string& serial) {
    QSqlQuery query(Database());
    if (!RunSql(query, QString::fromUtf8(kTimelineSql), {Text(serial)}, m_state->lastError)) {
        return std::nullopt;
    }
    std::vector<CTimelineEntry> entries;
    while (query.next()) {
        entries.push_back({Column(query, 0), Column(query, 1), Column(query, 2), Column(query, 3),
                           Column(query, 4), TimelineDetails(query), Column(query, 5),
                           Column(query, 6), Column(query, 7)});
    }
    return entries;
}

std::optional<std::vector<CEventCount>> CHistoryStore::CountEvents(const CEventQuery& filter,
                                                                   EPeriod period) {
    QVariantList values;
    const QString sql = QStringLiteral("SELECT day, type, SUM(count) FROM event_days") +
                        EventFilter(filter, QStringLiteral("day"), 1, values) +
                        QStringLiteral(" GROUP BY day, type");
    QSqlQuery query(Database());
    if (!RunSql(query, sql, values, m_state->lastError)) {
        return std::nullopt;
    }
    // Labels of days, weeks and months all sort as their periods do.
    std::map<std::pair<std::string, int>, std::int64_t> counts;
    while (query.next()) {
        counts[{PeriodOf(query.value(0).toInt(), period), query.value(1).toInt()}] +=
            query.value(2).toLongLong();
    }
    std::vector<CEventCount> rows;
    for (const auto& [key, count] : counts) {
        rows.push_back({key.first, key.second, count});
    }
    return rows;
}

std::optional<std::vector<CStoredEvent>> CHistoryStore::Events(const CEventQuery& filter) {
    QVariantList values;
    const QString where = EventFilter(filter, QStringLiteral("at"), 10000, values);
    QSqlQuery query(Database());
    if (!RunSql(query,
                QStringLiteral("SELECT at, type, ordinal FROM events") + where +
                    QStringLiteral(" ORDER BY at, type, ordinal"),
                values, m_state->lastError)) {
        return std::nullopt;
    }
    std::vector<CStoredEvent> events;
    while (query.next()) {
        events.push_back(
            {query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toInt()});
    }
    return events;
}

std::optional<CDeviceChartData> CHistoryStore::ChartData(const std::string& serial) {
    CDeviceChartData chart;
    chart.serialNumber = serial;
    QSqlQuery query(Database());
    if (!RunSql(query,
                QStringLiteral("SELECT day, type, count FROM event_days WHERE serial = ?"
                               " ORDER BY day, type"),
                {Text(serial)}, m_state->lastError)) {
        return std::nullopt;
    }
    while (query.next()) {
        chart.days.push_back(
            {query.value(0).toInt(), query.value(1).toInt(), query.value(2).toLongLong()});
    }
    if (!RunSql(query,
                QStringLiteral("SELECT r.recorded_utc, l.battery_mv, l.clock_drift_s"
                               " FROM logins l JOIN service_records r ON r.uid = l.uid"
                               " WHERE r.serial = ? ORDER BY r.recorded_utc, r.uid"),
                {Text(serial)}, m_state->lastError)) {
        return std::nullopt;
    }
    while (query.next()) {
        chart.visits.push_back(
            {Column(query, 0), query.value(1).toInt(), OptionalNumber(query, 2)});
    }
    return chart;
}

}  // namespace tarvik::history
