#include "history/readout_rows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <tuple>

#include "history/history_store.h"
#include "history/sql_run.h"

namespace tarvik::history {
namespace {

// YYYYMMDDhhmm, as the device packed the record.
std::int64_t PackedTime(const CEventRecord& event) {
    return (
        (((std::int64_t{event.year} * 100 + event.month) * 100 + event.day) * 100 + event.hour) *
            100 +
        event.minute);
}

}  // namespace

bool WriteRecordRow(CHistoryStore& store, const CRecordStamp& stamp, bool& added,
                    std::string& error) {
    QSqlQuery query(store.Database());
    if (!RunSql(query,
                QStringLiteral("INSERT INTO service_records (uid, kind, serial, recorded_utc,"
                               " operator, host, tool_version, outcome, message)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                {Text(stamp.uid), Text(stamp.kind), Text(stamp.serialNumber),
                 Text(stamp.recordedUtc), Text(stamp.operatorName), Text(stamp.host),
                 Text(stamp.toolVersion), Text(stamp.outcome), Text(stamp.message)},
                error)) {
        return false;
    }
    added = query.numRowsAffected() > 0;
    return true;
}

bool WriteReadoutRows(CHistoryStore& store, const CStoredReadout& readout, std::string& error) {
    bool added = false;
    if (!WriteRecordRow(store, readout.stamp, added, error)) {
        return false;
    }
    if (!added) {
        return true;
    }
    QSqlQuery query(store.Database());
    if (!RunSql(query,
                QStringLiteral("INSERT INTO readouts (uid, started_utc, ended_utc, complete,"
                               " events_written, file_path, file_sha256)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {Text(readout.stamp.uid), Text(readout.startedUtc), Text(readout.endedUtc),
                 Number(readout.complete ? 1 : 0), Number(readout.eventsWritten),
                 Text(readout.filePath), Text(readout.fileSha256)},
                error)) {
        return false;
    }
    if (readout.events.empty()) {
        return true;
    }
    if (!query.prepare(QStringLiteral("INSERT INTO events (serial, at, type, ordinal, readout_uid)"
                                      " VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"))) {
        error = query.lastError().text().toStdString();
        return false;
    }
    // Equal events of one readout are told apart by their place among them.
    std::map<std::pair<std::int64_t, int>, int> seen;
    std::int64_t first = PackedTime(readout.events.front());
    std::int64_t last = first;
    const QVariant serial = Text(readout.stamp.serialNumber);
    const QVariant readoutUid = Text(readout.stamp.uid);
    for (const CEventRecord& event : readout.events) {
        const std::int64_t at = PackedTime(event);
        first = std::min(first, at);
        last = std::max(last, at);
        const int ordinal = seen[{at, event.type}]++;
        query.bindValue(0, serial);
        query.bindValue(1, Number(at));
        query.bindValue(2, Number(event.type));
        query.bindValue(3, Number(ordinal));
        query.bindValue(4, readoutUid);
        if (!query.exec()) {
            error = query.lastError().text().toStdString();
            return false;
        }
    }
    return store.RecountEventDays(readout.stamp.serialNumber, static_cast<int>(first / 10000),
                                  static_cast<int>(last / 10000), error);
}

}  // namespace tarvik::history
