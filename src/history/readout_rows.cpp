/*
 * Writes a service record and, for readouts, their own rows and events, inside a write the caller
 * already holds. WriteRecordRows inserts the record with ON CONFLICT DO NOTHING and calls the
 * kind's own writer only when a row was actually added. WriteReadoutRows passes
 * WriteReadoutOwnRows as that writer, which adds the readout row, then the keyed events in
 * batches, then has the store recount the event days touched.
 */
#include "history/readout_rows.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "history/history_store.h"
#include "history/sql_connection.h"

namespace tarvik::history {
namespace {

// YYYYMMDDhhmm, as the device packed the record.
std::int64_t PackedTime(const CEventRecord& event) {
    // Each field sits two decimal places above the next, so dividing by 10000 drops the hour and
    // minute and leaves YYYYMMDD.
    return (
        (((std::int64_t{event.year} * 100 + event.month) * 100 + event.day) * 100 + event.hour) *
            100 +
        event.minute);
}

}  // namespace

bool WriteRecordRows(CHistoryStore& store, const CRecordStamp& stamp,
                     const std::function<bool(std::string& error)>& ownRows, std::string& error) {
    const std::optional<CSqlResult> inserted = store.Connection().Execute(
        "INSERT INTO service_records (uid, kind, serial, recorded_utc,"
        " operator, host, tool_version, outcome, message)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
        {Text(stamp.uid), Text(stamp.kind), Text(stamp.serialNumber), Text(stamp.recordedUtc),
         Text(stamp.operatorName), Text(stamp.host), Text(stamp.toolVersion), Text(stamp.outcome),
         Text(stamp.message)},
        error);
    if (!inserted) {
        return false;
    }
    // No row changed means the uid was there already: the record's own rows are skipped and the
    // call still succeeds.
    return inserted->changed == 0 || ownRows(error);
}

namespace {

// A readout's own rows: how it ended, and its events.
bool WriteReadoutOwnRows(CHistoryStore& store, const CStoredReadout& readout, std::string& error) {
    CSqlConnection& connection = store.Connection();
    if (!connection.Execute(
            "INSERT INTO readouts (uid, started_utc, ended_utc, complete,"
            " events_written, file_path, file_sha256)"
            " VALUES (?, ?, ?, ?, ?, ?, ?)",
            {Text(readout.stamp.uid), Text(readout.startedUtc), Text(readout.endedUtc),
             Number(readout.complete ? 1 : 0), Number(readout.eventsWritten),
             Text(readout.filePath), Text(readout.fileSha256)},
            error)) {
        return false;
    }
    // Returning here also keeps keyed.front() and keyed.back() below from running on an empty
    // vector.
    if (readout.events.empty()) {
        return true;
    }
    // Equal events of one readout are told apart by their place among them;
    // rows go in in key order, which keeps the index's pages in the cache.
    struct CKeyedEvent {
        std::int64_t at;
        int type;
        int ordinal;
    };
    std::vector<CKeyedEvent> keyed;
    keyed.reserve(readout.events.size());
    std::map<std::pair<std::int64_t, int>, int> seen;
    for (const CEventRecord& event : readout.events) {
        const std::int64_t at = PackedTime(event);
        // seen counts each (time, type) pair, so three equal events get ordinals 0, 1 and 2; the
        // same three read by a later readout get the same keys, and the conflict clause drops
        // them.
        keyed.push_back({at, event.type, seen[{at, event.type}]++});
    }
    std::sort(keyed.begin(), keyed.end(), [](const CKeyedEvent& a, const CKeyedEvent& b) {
        return std::tie(a.at, a.type, a.ordinal) < std::tie(b.at, b.type, b.ordinal);
    });
    const std::int64_t first = keyed.front().at;
    const std::int64_t last = keyed.back().at;
    const CSqlValue serial = Text(readout.stamp.serialNumber);
    const CSqlValue readoutUid = Text(readout.stamp.uid);
    // Many rows a statement: each statement costs far more than a row.
    constexpr std::size_t kRowsPerStatement = 200;
    std::string rows;
    CSqlValues values;
    for (std::size_t start = 0; start < keyed.size(); start += kRowsPerStatement) {
        const std::size_t count = std::min(kRowsPerStatement, keyed.size() - start);
        // The text is built for the first batch and again only for a short last one; full batches
        // reuse it. With 450 events the batches are 200, 200 and 50, and the text is built at
        // starts 0 and 400.
        if (start == 0 || count != kRowsPerStatement) {
            rows = "INSERT INTO events (serial, at, type, ordinal, readout_uid) VALUES ";
            for (std::size_t k = 0; k < count; ++k) {
                rows += k == 0 ? "(?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?)";
            }
            rows += " ON CONFLICT DO NOTHING";
        }
        values.clear();
        for (std::size_t k = start; k < start + count; ++k) {
            values.insert(values.end(), {serial, Number(keyed[k].at), Number(keyed[k].type),
                                         Number(keyed[k].ordinal), readoutUid});
        }
        if (!connection.Execute(rows, values, error)) {
            return false;
        }
    }

    // first and last come from the sorted keys, so the range runs from the earliest to the latest
    // day of the readout.
    return store.RecountEventDays(readout.stamp.serialNumber, static_cast<int>(first / 10000),
                                  static_cast<int>(last / 10000), error);
}

}  // namespace

bool WriteReadoutRows(CHistoryStore& store, const CStoredReadout& readout, std::string& error) {
    return WriteRecordRows(
        store, readout.stamp,
        [&](std::string& ownError) { return WriteReadoutOwnRows(store, readout, ownError); },
        error);
}

}  // namespace tarvik::history
