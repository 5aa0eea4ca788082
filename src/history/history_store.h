#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "history/history_location.h"
#include "history/history_queries.h"
#include "history/sql_connection.h"

namespace tarvik::history {

// One connection to a history, SQLite or PostgreSQL, at the program's schema
// version, used from the thread that opened it only. Writes run in
// transactions (BEGIN IMMEDIATE on SQLite, with WAL, a busy timeout and
// foreign keys on); every value is a bound parameter.
class CHistoryStore : public CHistoryQueries {
public:
    // Opens the history, making a SQLite file and its folder when missing,
    // and brings its schema to the program's version, each step in its own
    // transaction. Null, with the reason in `error`, when it cannot be opened,
    // when it is newer than the program (it is not touched), or when a step
    // failed (what was there stays as it was).
    static std::unique_ptr<CHistoryStore> Open(const CHistoryLocation& where, std::string& error);
    ~CHistoryStore() override;
    CHistoryStore(const CHistoryStore&) = delete;
    CHistoryStore& operator=(const CHistoryStore&) = delete;

    const CHistoryLocation& Location() const;
    bool OnServer() const;
    // This connection, for the copies and exports that go table by table.
    CSqlConnection& Connection();

    // Runs `work` in one write transaction: committed when it returns true,
    // rolled back otherwise or when the commit fails. False with the reason
    // in `error`, or LastError() when `work` left none.
    bool Write(const std::function<bool(std::string& error)>& work, std::string& error);
    // Sums a device's events of days first to last (YYYYMMDD) again into
    // the events per day, inside a write.
    bool RecountEventDays(const std::string& serial, int firstDay, int lastDay, std::string& error);

    // The schema version the database says it has.
    std::optional<int> SchemaVersion();
    // The database's own integrity check: empty when all is well.
    std::optional<std::string> IntegrityProblems();
    // Removes the records made before `beforeUtc` (with their rows, events
    // and events per day); how many records went.
    std::optional<long long> Prune(const std::string& beforeUtc);

    // CHistoryQueries
    std::optional<std::vector<CDeviceSummary>> Devices() override;
    std::optional<std::vector<CTimelineEntry>> Timeline(const std::string& serial) override;
    std::optional<std::vector<CEventCount>> CountEvents(const CEventQuery& query,
                                                        EPeriod period) override;
    std::optional<std::vector<CStoredEvent>> Events(const CEventQuery& query) override;
    std::optional<CDeviceChartData> ChartData(const std::string& serial) override;
    const std::string& LastError() const override;

    // Whether a write to a SQLite file waits for another program's write to
    // end (the default), or gives up at once: once a write has failed, the
    // tries after it need not hold up the device work again.
    void WaitForLocks(bool wait);

private:
    struct CState;
    explicit CHistoryStore(std::unique_ptr<CState> state);
    std::optional<int> StoredSchemaVersion(std::string& error);
    bool BringSchemaUpToDate(std::string& error);
    // Puts a SQLite file in write-ahead-log mode, waiting for it as a write waits.
    bool UseWriteAheadLog(std::string& error);
    bool RunPragma(const std::string& pragma, std::string& error);
    bool Begin(std::string& error);
    std::unique_ptr<CState> m_state;
};

}  // namespace tarvik::history
