/*
 * Opens a history on a SQLite file or a PostgreSQL server through one CSqlConnection, brings its
 * schema up step by step, and runs every write through Write. Open builds the state, opens the
 * connection and calls BringSchemaUpToDate. That method reads the stored version, refuses a newer
 * one, takes each missing step in its own transaction, and only then tunes a SQLite file. Write
 * keeps a depth in the shared state, so a write started inside another joins the outer
 * transaction, as RecountEventDays does inside Prune. Failures leave their reason in the caller's
 * error and in lastError, which LastError() hands on.
 */
#include "history/history_store.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "history/history_schema.h"
#include "history/history_store_state.h"
#include "history/postgres_connection.h"
#include "history/sqlite_connection.h"
#include "history/utc_time.h"

namespace tarvik::history {
namespace {

// How long a write waits for another program's write to the same SQLite
// file before it gives up: long enough for a large readout, short enough
// that the window does not seem to hang.
constexpr int kBusyTimeoutMs = 2000;
// Held by whoever takes a schema step on a server, for the step's transaction.
constexpr std::int64_t kSchemaStepLock = 0x74617276696B01;

// Refuses an empty path, and makes the file's folder with all its parents when it is missing; an
// existing folder, or a bare file name with no folder at all, is left alone.
std::unique_ptr<CSqlConnection> OpenSqlite(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no file is named for it";
        return nullptr;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code made;
    if (!folder.empty() && !std::filesystem::is_directory(folder, made)) {
        std::filesystem::create_directories(folder, made);
        if (made) {
            error = "its folder " + folder.string() + " cannot be made: " + made.message();
            return nullptr;
        }
    }
    return OpenSqliteConnection(path, kBusyTimeoutMs, error);
}

}  // namespace

CHistoryStore::CHistoryStore(std::unique_ptr<CState> state) : m_state(std::move(state)) {}

CHistoryStore::~CHistoryStore() = default;

// The connection's kind follows the location. The store is handed back only once its schema is at
// the program's version, so every other method can rely on the tables the schema steps make.
std::unique_ptr<CHistoryStore> CHistoryStore::Open(const CHistoryLocation& where,
                                                   std::string& error) {
    auto state = std::make_unique<CState>();
    state->location = where;
    std::string why;
    state->connection = where.onServer ? OpenPostgresConnection(where.server, why)
                                       : OpenSqlite(where.sqlitePath, why);
    if (!state->connection) {
        error = "The history at " + where.Display() + " cannot be opened: " + why;
        return nullptr;
    }
    // new rather than make_unique, since the constructor is private.
    std::unique_ptr<CHistoryStore> store(new CHistoryStore(std::move(state)));
    // On a refused or failed schema the reason is already in `error`, and the store with its
    // connection is destroyed here.
    if (!store->BringSchemaUpToDate(error)) {
        return nullptr;
    }
    return store;
}

// 0 means the database has no schema_version table yet, as in a new file or an empty server
// schema; nullopt means a query failed, with the reason in `error`. Only the table check differs
// by engine, and the table's name goes in as a bound value.
std::optional<int> CHistoryStore::StoredSchemaVersion(std::string& error) {
    const char* hasTable = OnServer() ? "SELECT COUNT(*) FROM information_schema.tables"
                                        " WHERE table_schema = current_schema() AND table_name = ?"
                                      : "SELECT COUNT(*) FROM sqlite_master"
                                        " WHERE type = 'table' AND name = ?";
    const std::optional<CSqlValue> tables =
        Connection().FirstValue(hasTable, {Text("schema_version")}, error);
    if (!tables) {
        return std::nullopt;
    }
    if (IntegerOf(*tables) == 0) {
        return 0;
    }
    const std::optional<CSqlValue> version =
        Connection().FirstValue("SELECT MAX(version) FROM schema_version", {}, error);
    if (!version) {
        return std::nullopt;
    }
    return static_cast<int>(IntegerOf(*version));
}

bool CHistoryStore::BringSchemaUpToDate(std::string& error) {
    const std::string at = "The history at " + m_state->location.Display();
    std::string why;
    const std::optional<int> found = StoredSchemaVersion(why);
    if (!found) {
        error = at + " cannot be read: " + why;
        return false;
    }
    const int program = ProgramSchemaVersion();
    if (*found > program) {
        error = at + " has schema version " + std::to_string(*found) +
                ", newer than this program's " + std::to_string(program) +
                "; it was left as it is.\nA newer version of the tool can record into it.";
        return false;
    }
    // Foreign keys are set per connection, and they go on before the steps so that the steps
    // already run with them.
    if (!OnServer() && !RunPragma("PRAGMA foreign_keys = ON", why)) {
        error = at + " cannot be used: " + why;
        return false;
    }
    // version holds the last step reached here, so a failure message can name it; steps at or
    // below it are skipped.
    int version = *found;
    for (const CSchemaStep& step : SchemaSteps()) {
        if (step.version <= version) {
            continue;
        }
        const bool stepped = Write(
            [&](std::string& stepError) {
                // Another program may have taken this step since the version
                // was read. A server, unlike SQLite's BEGIN IMMEDIATE, lets
                // two programs into here at once: the second waits for the
                // first's step to end, then sees it taken.
                if (OnServer() && !Connection().Execute("SELECT pg_advisory_xact_lock(?)",
                                                        {Number(kSchemaStepLock)}, stepError)) {
                    return false;
                }
                // Read again inside the transaction, after the lock, so a step another program
                // committed in the meantime is seen.
                const std::optional<int> now = StoredSchemaVersion(stepError);
                if (!now) {
                    return false;
                }
                // Already taken elsewhere: true, so the empty transaction commits and the loop
                // moves on.
                if (*now >= step.version) {
                    return true;
                }
                // A new database's first step also makes the version table, in the same
                // transaction, so a failed first step leaves no table behind.
                if (*now == 0 && !Connection().Execute("CREATE TABLE schema_version ("
                                                       " version BIGINT PRIMARY KEY,"
                                                       " applied_utc TEXT NOT NULL)",
                                                       {}, stepError)) {
                    return false;
                }
                for (const char* statement : step.statements) {
                    if (!Connection().Execute(statement, {}, stepError)) {
                        return false;
                    }
                }
                // The version's row is the step's last statement, so it is committed with the step
                // or not at all.
                return Connection()
                    .Execute("INSERT INTO schema_version (version, applied_utc) VALUES (?, ?)",
                             {Number(step.version), Text(UtcTextNow())}, stepError)
                    .has_value();
            },
            why);
        // Steps before this one were committed in their own transactions and stay. Worked: stored
        // version 2, steps 3 and 4, step 4 fails: the message says it was left at schema version
        // 3.
        if (!stepped) {
            error = at + " could not be brought to schema version " + std::to_string(step.version) +
                    ": " + why + "\nIt was left as it was" +
                    (version == 0 ? "" : ", at schema version " + std::to_string(version)) + ".";
            return false;
        }
        version = step.version;
    }
    // Readers no longer wait for a writer, nor a writer for readers; a commit
    // waits for the disk only at checkpoints, which WAL keeps safe from
    // corruption; a readout's events fit the cache. Set once the schema is in
    // place: a file refused above stays exactly as it was.
    if (!OnServer() && (!UseWriteAheadLog(why) || !RunPragma("PRAGMA synchronous = NORMAL", why) ||
                        !RunPragma("PRAGMA cache_size = -65536", why))) {
        error = at + " cannot be used: " + why;
        return false;
    }
    return true;
}

bool CHistoryStore::UseWriteAheadLog(std::string& error) {
    // The file keeps the mode. Switching needs the file to itself, and
    // SQLite does not wait for that as it waits for a write: another program
    // opening the same new history at the same moment may hold it, or may
    // have switched it already.
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        const std::optional<CSqlValue> mode =
            Connection().FirstValue("PRAGMA journal_mode = WAL", {}, error);
        if (mode && TextOf(*mode) == "wal") {
            return true;
        }
        // When no try left a reason in `error`, a plain one is given.
        if (std::chrono::steady_clock::now() >= giveUp) {
            if (error.empty()) {
                error = "its journal could not be switched to write-ahead logging";
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool CHistoryStore::RunPragma(const std::string& pragma, std::string& error) {
    return Connection().Execute(pragma, {}, error).has_value();
}

void CHistoryStore::WaitForLocks(bool wait) {
    if (!OnServer()) {
        std::string ignored;
        RunPragma("PRAGMA busy_timeout = " + std::to_string(wait ? kBusyTimeoutMs : 0), ignored);
    }
}

const CHistoryLocation& CHistoryStore::Location() const {
    return m_state->location;
}

bool CHistoryStore::OnServer() const {
    return m_state->location.onServer;
}

CSqlConnection& CHistoryStore::Connection() {
    return *m_state->connection;
}

const std::string& CHistoryStore::LastError() const {
    return m_state->lastError;
}

// BEGIN IMMEDIATE takes SQLite's write lock at the start, so a busy file is met at BEGIN, where
// the busy timeout waits for it. On a server a failed BEGIN leads to one reconnect and one more
// BEGIN; a SQLite failure is returned as it is.
bool CHistoryStore::Begin(std::string& error) {
    const char* begin = OnServer() ? "BEGIN" : "BEGIN IMMEDIATE";
    if (Connection().Execute(begin, {}, error)) {
        return true;
    }
    // A server that went away and came back: a new connection, once.
    return OnServer() && Connection().Reconnect(error) &&
           Connection().Execute(begin, {}, error).has_value();
}

// writeDepth lives in the shared state, so the nesting holds across all of this store's methods.
// An inner call runs `work` directly, with no BEGIN or COMMIT of its own, and its false reaches
// the outer work, which decides.
bool CHistoryStore::Write(const std::function<bool(std::string& error)>& work, std::string& error) {
    if (m_state->writeDepth > 0) {
        return work(error);
    }
    // Cleared so that an empty error after the work shows the work gave no reason of its own.
    error.clear();
    if (!Begin(error)) {
        m_state->lastError = error;
        return false;
    }
    // Raised around the work only: a write that the work starts joins this transaction, and the
    // depth is back to zero before COMMIT or ROLLBACK.
    ++m_state->writeDepth;
    bool done = work(error);
    --m_state->writeDepth;
    if (done) {
        done = Connection().Execute("COMMIT", {}, error).has_value();
    }
    // A failed work or a failed commit is rolled back; the rollback's own failure is dropped, so
    // the first reason stays.
    if (!done) {
        std::string ignored;
        Connection().Execute("ROLLBACK", {}, ignored);
        // A work that returned false without filling its error may have left the reason in
        // lastError, as the query methods do; that reason is used then. Whichever reason stands is
        // kept in lastError.
        if (error.empty()) {
            error = m_state->lastError;
        }
        m_state->lastError = error;
    }
    return done;
}

// Times in events are YYYYMMDDhhmm, so a day's events lie from day*10000 to day*10000+9999.
// Worked: days 20261215 to 20261216 delete those event_days rows and sum the events with `at` from
// 202612150000 to 202612169999. The delete and the insert share one write, so the counts are never
// seen half rebuilt.
bool CHistoryStore::RecountEventDays(const std::string& serial, int firstDay, int lastDay,
                                     std::string& error) {
    // Widened before multiplying: 20261215 × 10000 is far past 2,147,483,647, the largest 32-bit
    // int.
    const std::int64_t firstAt = std::int64_t{firstDay} * 10000;
    const std::int64_t lastAt = std::int64_t{lastDay} * 10000 + 9999;
    return Write(
        [&](std::string& recountError) {
            return Connection().Execute(
                       "DELETE FROM event_days"
                       " WHERE serial = ? AND day >= ? AND day <= ?",
                       {Text(serial), Number(firstDay), Number(lastDay)}, recountError) &&
                   Connection().Execute(
                       "INSERT INTO event_days (serial, day, type, count)"
                       " SELECT serial, at / 10000, type, COUNT(*) FROM events"
                       " WHERE serial = ? AND at >= ? AND at <= ?"
                       " GROUP BY serial, at / 10000, type",
                       {Text(serial), Number(firstAt), Number(lastAt)}, recountError);
        },
        error);
}

// Gives StoredSchemaVersion's result, with any failure's reason kept in lastError for LastError().
std::optional<int> CHistoryStore::SchemaVersion() {
    std::string error;
    std::optional<int> version = StoredSchemaVersion(error);
    if (!version) {
        m_state->lastError = error;
    }
    return version;
}

// Returns the problems, one per line, empty when there are none. It returns nullopt when a check
// could not run, with the reason in lastError, which `error` refers to. On a server only the
// events-per-day check runs.
std::optional<std::string> CHistoryStore::IntegrityProblems() {
    std::string problems;
    std::string& error = m_state->lastError;
    if (!OnServer()) {
        const std::optional<CSqlResult> check =
            Connection().Execute("PRAGMA integrity_check", {}, error);
        if (!check) {
            return std::nullopt;
        }
        // integrity_check answers a single "ok" row for a sound file, so only the other rows are
        // problems.
        for (const CSqlRow& row : check->rows) {
            if (TextOf(row.at(0)) != "ok") {
                problems += TextOf(row.at(0)) + "\n";
            }
        }
        const std::optional<CSqlResult> keys =
            Connection().Execute("PRAGMA foreign_key_check", {}, error);
        if (!keys) {
            return std::nullopt;
        }
        // Each foreign_key_check row names the referring table first and the referred table third.
        for (const CSqlRow& row : keys->rows) {
            problems += "A row of " + TextOf(row.at(0)) + " refers to a row of " +
                        TextOf(row.at(2)) + " that is not there\n";
        }
    }
    // The events per day must be the sums of the events, both ways round.
    const std::optional<CSqlValue> stored = Connection().FirstValue(
        "SELECT COUNT(*) FROM ("
        " SELECT serial, at / 10000, type, COUNT(*) FROM events"
        "  GROUP BY serial, at / 10000, type"
        " EXCEPT SELECT serial, day, type, count FROM event_days) stored",
        {}, error);
    if (!stored) {
        return std::nullopt;
    }
    const std::optional<CSqlValue> summed = Connection().FirstValue(
        "SELECT COUNT(*) FROM ("
        " SELECT serial, day, type, count FROM event_days"
        " EXCEPT SELECT serial, at / 10000, type, COUNT(*) FROM events"
        "  GROUP BY serial, at / 10000, type) summed",
        {}, error);
    if (!summed) {
        return std::nullopt;
    }
    // Each EXCEPT counts the rows that one side has and the other lacks. Worked: a day with 3
    // events of a type stored as 2 gives one row each way, so 2; a day with events but no
    // event_days row gives 1.
    const std::int64_t mismatched = IntegerOf(*stored) + IntegerOf(*summed);
    if (mismatched > 0) {
        problems += std::to_string(mismatched) +
                    " counts of events per day do not match the events stored\n";
    }
    return problems;
}

std::optional<long long> CHistoryStore::Prune(const std::string& beforeUtc) {
    long long removed = 0;
    const bool pruned = Write(
        [&](std::string& error) {
            // The days whose events go with their readouts, summed again after.
            const std::optional<CSqlResult> spans = Connection().Execute(
                "SELECT e.serial, MIN(e.at), MAX(e.at) FROM events e"
                " JOIN service_records r ON r.uid = e.readout_uid"
                " WHERE r.recorded_utc < ? GROUP BY e.serial",
                {Text(beforeUtc)}, error);
            if (!spans) {
                return false;
            }
            // The spans are read before the delete, since once the records are gone the join that
            // finds their events' days finds nothing.
            const std::optional<CSqlResult> deleted = Connection().Execute(
                "DELETE FROM service_records WHERE recorded_utc < ?", {Text(beforeUtc)}, error);
            if (!deleted) {
                return false;
            }
            // The count returned is the number of records this delete changed.
            removed = deleted->changed;
            for (const CSqlRow& span : spans->rows) {
                // Each device's days from its first to its last removed event are summed again:
                // `at` 202612150830 to 202612201700 gives days 20261215 to 20261220. Days in
                // between that still hold newer records' events are summed again too, which keeps
                // them right. RecountEventDays runs nested, in this write.
                if (!RecountEventDays(TextOf(span.at(0)),
                                      static_cast<int>(IntegerOf(span.at(1)) / 10000),
                                      static_cast<int>(IntegerOf(span.at(2)) / 10000), error)) {
                    return false;
                }
            }
            return true;
        },
        m_state->lastError);
    // nullopt when any part failed; then everything is rolled back and the reason is in
    // LastError().
    return pruned ? std::optional<long long>(removed) : std::nullopt;
}

}  // namespace tarvik::history
