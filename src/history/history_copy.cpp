/*
 * Copies a service history from one store to another. A read snapshot on the source keeps the rows
 * consistent, and one write on the target inserts each table's rows with an insert that skips keys
 * already there, so only new rows count as added. Events that land widen their device's day range,
 * and those ranges are recounted on the target before the write ends. ReadTableRows builds the
 * SELECT that the copy reads through.
 */
#include "history/history_copy.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "history/history_store.h"

namespace tarvik::history {
namespace {

std::string Joined(const std::vector<const char*>& names, const char* around = "") {
    std::string text;
    for (const char* name : names) {
        // Names are separated by ", " and wrapped in `around` on both sides: names a and b give
        // "a, b".
        text += (text.empty() ? "" : ", ") + std::string(around) + name + around;
    }
    return text;
}

bool HasColumn(const CHistoryTable& table, const char* column) {
    return std::any_of(table.columns.begin(), table.columns.end(),
                       [column](const char* c) { return std::string(c) == column; });
}

// The column's place in the table's column order, which is also where its value sits in each row
// read.
std::size_t ColumnIndex(const CHistoryTable& table, const char* column) {
    return static_cast<std::size_t>(
        std::distance(table.columns.begin(),
                      std::find_if(table.columns.begin(), table.columns.end(),
                                   [column](const char* c) { return std::string(c) == column; })));
}

// The rows of one device: a table of records has its serial number, the
// others hang on a record by its uid.
std::string DeviceCondition(const CHistoryTable& table) {
    return HasColumn(table, "serial")
               ? " WHERE serial = ?"
               : " WHERE uid IN (SELECT uid FROM service_records WHERE serial = ?)";
}

// For a table with columns a, b, c and key uid: INSERT INTO t (a, b, c) VALUES (?, ?, ?) ON
// CONFLICT (uid) DO NOTHING.
std::string InsertText(const CHistoryTable& table) {
    std::string marks;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        marks += i == 0 ? "?" : ", ?";
    }
    return "INSERT INTO " + std::string(table.name) + " (" + Joined(table.columns) + ") VALUES (" +
           marks + ") ON CONFLICT (" + Joined(table.key) + ") DO NOTHING";
}

// Reads a history as it was at one moment, whatever is written to it
// meanwhile: a record's rows and events all come, or none of them.
class CReadSnapshot {
public:
    explicit CReadSnapshot(CHistoryStore& store) : m_connection(store.Connection()) {}
    // On a server a read-only repeatable-read transaction makes every table read from one
    // snapshot; elsewhere a plain BEGIN.
    bool Begin(bool onServer, std::string& error) {
        m_open =
            m_connection
                .Execute(onServer ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN", {},
                         error)
                .has_value();
        return m_open;
    }
    // Only a transaction that began is rolled back; nothing was written through it, so the
    // rollback just releases the snapshot.
    ~CReadSnapshot() {
        if (m_open) {
            std::string ignored;
            m_connection.Execute("ROLLBACK", {}, ignored);
        }
    }
    CReadSnapshot(const CReadSnapshot&) = delete;
    CReadSnapshot& operator=(const CReadSnapshot&) = delete;

private:
    CSqlConnection& m_connection;
    bool m_open = false;
};

// The first and last day of each device that got events.
using CDayRanges = std::map<std::string, std::pair<int, int>>;

void AddDay(CDayRanges& ranges, const std::string& serial, int day) {
    // A device's first event sets both ends to its day; later ones only widen the range.
    const auto [at, added] = ranges.try_emplace(serial, day, day);
    if (!added) {
        at->second.first = std::min(at->second.first, day);
        at->second.second = std::max(at->second.second, day);
    }
}

// Sends one table's rows; counts those `to` did not have.
bool CopyTable(CHistoryStore& from, CHistoryStore& to, const CHistoryTable& table, CTableCopy& copy,
               CDayRanges& days, std::string& error) {
    const std::string insert = InsertText(table);
    const bool events = std::string(table.name) == "events";
    const std::size_t serialColumn = ColumnIndex(table, "serial");
    const std::size_t atColumn = ColumnIndex(table, "at");
    // Returning false from the row callback only stops the reading, so the insert's failure is
    // kept apart and its text replaces the reader's.
    std::string insertError;
    const bool read = ReadTableRows(
        from, table, "",
        [&](const CSqlRow& row) {
            const std::optional<CSqlResult> inserted =
                to.Connection().Execute(insert, row, insertError);
            if (!inserted) {
                return false;
            }
            // changed is 0 when the key was already there, so a repeated copy neither adds nor
            // recounts anything.
            if (inserted->changed > 0) {
                ++copy.added;
                if (events) {
                    // YYYYMMDDhhmm: its day is YYYYMMDD.
                    AddDay(days, TextOf(row[serialColumn]),
                           static_cast<int>(IntegerOf(row[atColumn]) / 10000));
                }
            }
            return true;
        },
        error);
    if (!insertError.empty()) {
        error = insertError;
    }
    // Success needs the reading to finish and no insert to have failed.
    return read && insertError.empty();
}

}  // namespace

bool ReadTableRows(CHistoryStore& store, const CHistoryTable& table, const std::string& serial,
                   const std::function<bool(const CSqlRow& row)>& row, std::string& error) {
    const std::string text = "SELECT " + Joined(table.columns) + " FROM " + table.name +
                             (serial.empty() ? "" : DeviceCondition(table)) + " ORDER BY " +
                             Joined(table.key);
    CSqlValues values;
    if (!serial.empty()) {
        values.push_back(Text(serial));
    }
    return store.Connection().Run(text, values, row, error).has_value();
}

std::optional<std::vector<CTableCopy>> CopyHistory(
    CHistoryStore& from, CHistoryStore& to, std::string& error,
    const std::function<void(const std::string& table)>& afterTable) {
    // The snapshot lasts the whole copy and is rolled back when this function returns.
    CReadSnapshot snapshot(from);
    if (!snapshot.Begin(from.OnServer(), error)) {
        return std::nullopt;
    }
    std::vector<CTableCopy> copies;
    CDayRanges days;
    const bool written = to.Write(
        [&](std::string& why) {
            // Emptied first, so the counts and day ranges hold only what this run of the write
            // body sends.
            copies.clear();
            days.clear();
            // SQLite has one writer at a time already.
            if (to.OnServer() &&
                !to.Connection().Execute("LOCK TABLE event_days IN EXCLUSIVE MODE", {}, why)) {
                return false;
            }
            for (const CHistoryTable& table : HistoryTables()) {
                CTableCopy copy{table.name, 0};
                if (!CopyTable(from, to, table, copy, days, why)) {
                    return false;
                }
                copies.push_back(copy);
                if (afterTable) {
                    afterTable(table.name);
                }
            }
            // all_of stops at the first device whose recount fails, which fails the write; each
            // device is recounted once, from its earliest to its latest new event day.
            return std::all_of(days.begin(), days.end(), [&](const auto& device) {
                return to.RecountEventDays(device.first, device.second.first, device.second.second,
                                           why);
            });
        },
        error);
    if (!written) {
        return std::nullopt;
    }
    return copies;
}

}  // namespace tarvik::history
