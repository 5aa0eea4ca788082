#include "history/history_store.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "history/history_schema.h"
#include "history/history_store_state.h"
#include "history/sql_run.h"

namespace tarvik::history {
namespace {

// How long a write waits for another program's write to the same SQLite
// file before it gives up: long enough for a large readout, short enough
// that the window does not seem to hang.
constexpr int kBusyTimeoutMs = 2000;
// Held by whoever takes a schema step on a server, for the step's transaction.
constexpr std::int64_t kSchemaStepLock = 0x74617276696B01;

struct CDriver {
    const char* name;
    const char* debianPackage;
};
constexpr CDriver kSqliteDriver = {"QSQLITE", "libqt6sql6-sqlite"};
constexpr CDriver kServerDriver = {"QPSQL", "libqt6sql6-psql"};

QString NewConnectionName() {
    static std::atomic<unsigned> count{0};
    return QStringLiteral("tarvik-history-%1").arg(++count);
}

// A value as libpq's connection string takes it: quoted, \ and ' escaped.
std::string QuotedOption(const std::string& value) {
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\\' || c == '\'') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "'";
}

bool IsOptionName(const std::string& name) {
    return !name.empty() &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") == std::string::npos;
}

bool ConfigureServer(QSqlDatabase& db, const CServerLocation& server, std::string& error) {
    db.setHostName(QString::fromStdString(server.host));
    if (!server.port.empty()) {
        bool number = false;
        const int port = QString::fromStdString(server.port).toInt(&number);
        if (!number) {
            error = "the port \"" + server.port + "\" is not a number";
            return false;
        }
        db.setPort(port);
    }
    db.setDatabaseName(QString::fromStdString(server.database));
    db.setUserName(QString::fromStdString(server.user));
    std::string options;
    for (const auto& [name, value] : server.options) {
        if (!IsOptionName(name) || value.find(';') != std::string::npos) {
            error = "the connection parameter \"" + name + "\" is not one PostgreSQL takes";
            return false;
        }
        options += (options.empty() ? "" : ";") + name + "=" + QuotedOption(value);
    }
    db.setConnectOptions(QString::fromStdString(options));
    return true;
}

bool ConfigureSqlite(QSqlDatabase& db, const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no file is named for it";
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code made;
    if (!folder.empty() && !std::filesystem::is_directory(folder, made)) {
        std::filesystem::create_directories(folder, made);
        if (made) {
            error = "its folder " + folder.string() + " cannot be made: " + made.message();
            return false;
        }
    }
    db.setDatabaseName(QString::fromStdString(path));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    return true;
}

}  // namespace

CHistoryStore::CHistoryStore(std::unique_ptr<CState> state) : m_state(std::move(state)) {}

CHistoryStore::~CHistoryStore() {
    {
        QSqlDatabase db = m_state->Database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_state->connection);
}

std::unique_ptr<CHistoryStore> CHistoryStore::Open(const CHistoryLocation& where,
                                                   std::string& error) {
    const std::string at = "The history at " + where.Display();
    const CDriver& driver = where.onServer ? kServerDriver : kSqliteDriver;
    if (!QSqlDatabase::isDriverAvailable(driver.name)) {
        error = at + " cannot be opened: Qt's " + driver.name +
                " driver is not installed (the Debian package " + driver.debianPackage + ")";
        return nullptr;
    }
    auto state = std::make_unique<CState>();
    state->location = where;
    state->connection = NewConnectionName();
    std::unique_ptr<CHistoryStore> store(new CHistoryStore(std::move(state)));
    // Gone before the store is, so that the connection can be removed.
    QSqlDatabase db = QSqlDatabase::addDatabase(driver.name, store->m_state->connection);
    std::string why;
    const bool configured = where.onServer ? ConfigureServer(db, where.server, why)
                                           : ConfigureSqlite(db, where.sqlitePath, why);
    if (!configured) {
        error = at + " cannot be opened: " + why;
        return nullptr;
    }
    if (!db.open()) {
        error = at + " cannot be opened: " + db.lastError().text().toStdString();
        return nullptr;
    }
    if (!store->BringSchemaUpToDate(error)) {
        return nullptr;
    }
    return store;
}

std::optional<int> CHistoryStore::StoredSchemaVersion(std::string& error) {
    QSqlQuery query(Database());
    const QString hasTable = OnServer()
                                 ? QStringLiteral(
                                       "SELECT COUNT(*) FROM information_schema.tables"
                                       " WHERE table_schema = current_schema() AND table_name = ?")
                                 : QStringLiteral(
                                       "SELECT COUNT(*) FROM sqlite_master"
                                       " WHERE type = 'table' AND name = ?");
    if (!RunSql(query, hasTable, {Text("schema_version")}, error) || !query.next()) {
        return std::nullopt;
    }
    if (query.value(0).toLongLong() == 0) {
        return 0;
    }
    if (!RunSql(query, QStringLiteral("SELECT MAX(version) FROM schema_version"), {}, error) ||
        !query.next()) {
        return std::nullopt;
    }
    return query.value(0).toInt();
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
    if (!OnServer() && !RunPragma(QStringLiteral("PRAGMA foreign_keys = ON"), why)) {
        error = at + " cannot be used: " + why;
        return false;
    }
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
                QSqlQuery lock(Database());
                if (OnServer() && !RunSql(lock, QStringLiteral("SELECT pg_advisory_xact_lock(?)"),
                                          {Number(kSchemaStepLock)}, stepError)) {
                    return false;
                }
                const std::optional<int> now = StoredSchemaVersion(stepError);
                if (!now) {
                    return false;
                }
                if (*now >= step.version) {
                    return true;
                }
                QSqlQuery query(Database());
                if (*now == 0 && !RunSql(query,
                                         QStringLiteral("CREATE TABLE schema_version ("
                                                        " version BIGINT PRIMARY KEY,"
                                                        " applied_utc TEXT NOT NULL)"),
                                         {}, stepError)) {
                    return false;
                }
                for (const char* statement : step.statements) {
                    if (!RunSql(query, QString::fromUtf8(statement), {}, stepError)) {
                        return false;
                    }
                }
                return RunSql(
                    query,
                    QStringLiteral("INSERT INTO schema_version (version, applied_utc)"
                                   " VALUES (?, ?)"),
                    {Number(step.version),
                     Text(QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString())},
                    stepError);
            },
            why);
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
    if (!OnServer() &&
        (!UseWriteAheadLog(why) || !RunPragma(QStringLiteral("PRAGMA synchronous = NORMAL"), why) ||
         !RunPragma(QStringLiteral("PRAGMA cache_size = -65536"), why))) {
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
        QSqlQuery query(Database());
        if (RunSql(query, QStringLiteral("PRAGMA journal_mode = WAL"), {}, error) && query.next() &&
            query.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            if (error.empty()) {
                error = "its journal could not be switched to write-ahead logging";
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool CHistoryStore::RunPragma(const QString& pragma, std::string& error) {
    QSqlQuery query(Database());
    return RunSql(query, pragma, {}, error);
}

void CHistoryStore::WaitForLocks(bool wait) {
    if (!OnServer()) {
        std::string ignored;
        RunPragma(QStringLiteral("PRAGMA busy_timeout = %1").arg(wait ? kBusyTimeoutMs : 0),
                  ignored);
    }
}

const CHistoryLocation& CHistoryStore::Location() const {
    return m_state->location;
}

bool CHistoryStore::OnServer() const {
    return m_state->location.onServer;
}

QSqlDatabase CHistoryStore::Database() const {
    return m_state->Database();
}

const std::string& CHistoryStore::LastError() const {
    return m_state->lastError;
}

bool CHistoryStore::Begin(std::string& error) {
    const QString begin = OnServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
    QSqlQuery query(Database());
    if (RunSql(query, begin, {}, error)) {
        return true;
    }
    if (!OnServer()) {
        return false;
    }
    // A server that went away and came back: a new connection, once.
    query = QSqlQuery();
    QSqlDatabase db = Database();
    db.close();
    if (!db.open()) {
        error = db.lastError().text().toStdString();
        return false;
    }
    QSqlQuery again(db);
    return RunSql(again, begin, {}, error);
}

bool CHistoryStore::Write(const std::function<bool(std::string& error)>& work, std::string& error) {
    if (m_state->writeDepth > 0) {
        return work(error);
    }
    error.clear();
    if (!Begin(error)) {
        m_state->lastError = error;
        return false;
    }
    ++m_state->writeDepth;
    bool done = work(error);
    --m_state->writeDepth;
    QSqlQuery query(Database());
    if (done) {
        done = RunSql(query, QStringLiteral("COMMIT"), {}, error);
    }
    if (!done) {
        std::string ignored;
        RunSql(query, QStringLiteral("ROLLBACK"), {}, ignored);
        if (error.empty()) {
            error = m_state->lastError;
        }
        m_state->lastError = error;
    }
    return done;
}

bool CHistoryStore::RecountEventDays(const std::string& serial, int firstDay, int lastDay,
                                     std::string& error) {
    const std::int64_t firstAt = std::int64_t{firstDay} * 10000;
    const std::int64_t lastAt = std::int64_t{lastDay} * 10000 + 9999;
    return Write(
        [&](std::string& recountError) {
            QSqlQuery query(Database());
            return RunSql(query,
                          QStringLiteral("DELETE FROM event_days"
                                         " WHERE serial = ? AND day >= ? AND day <= ?"),
                          {Text(serial), Number(firstDay), Number(lastDay)}, recountError) &&
                   RunSql(query,
                          QStringLiteral("INSERT INTO event_days (serial, day, type, count)"
                                         " SELECT serial, at / 10000, type, COUNT(*) FROM events"
                                         " WHERE serial = ? AND at >= ? AND at <= ?"
                                         " GROUP BY serial, at / 10000, type"),
                          {Text(serial), Number(firstAt), Number(lastAt)}, recountError);
        },
        error);
}

std::optional<int> CHistoryStore::SchemaVersion() {
    std::string error;
    std::optional<int> version = StoredSchemaVersion(error);
    if (!version) {
        m_state->lastError = error;
    }
    return version;
}

std::optional<std::string> CHistoryStore::IntegrityProblems() {
    std::string problems;
    std::string& error = m_state->lastError;
    QSqlQuery query(Database());
    if (!OnServer()) {
        if (!RunSql(query, QStringLiteral("PRAGMA integrity_check"), {}, error)) {
            return std::nullopt;
        }
        while (query.next()) {
            const std::string line = query.value(0).toString().toStdString();
            if (line != "ok") {
                problems += line + "\n";
            }
        }
        if (!RunSql(query, QStringLiteral("PRAGMA foreign_key_check"), {}, error)) {
            return std::nullopt;
        }
        while (query.next()) {
            problems += "A row of " + query.value(0).toString().toStdString() +
                        " refers to a row of " + query.value(2).toString().toStdString() +
                        " that is not there\n";
        }
    }
    // The events per day must be the sums of the events, both ways round.
    if (!RunSql(query,
                QStringLiteral("SELECT COUNT(*) FROM ("
                               " SELECT serial, at / 10000, type, COUNT(*) FROM events"
                               "  GROUP BY serial, at / 10000, type"
                               " EXCEPT SELECT serial, day, type, count FROM event_days) stored"),
                {}, error) ||
        !query.next()) {
        return std::nullopt;
    }
    std::int64_t mismatched = query.value(0).toLongLong();
    if (!RunSql(query,
                QStringLiteral("SELECT COUNT(*) FROM ("
                               " SELECT serial, day, type, count FROM event_days"
                               " EXCEPT SELECT serial, at / 10000, type, COUNT(*) FROM events"
                               "  GROUP BY serial, at / 10000, type) summed"),
                {}, error) ||
        !query.next()) {
        return std::nullopt;
    }
    mismatched += query.value(0).toLongLong();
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
            struct CSpan {
                std::string serial;
                std::int64_t first;
                std::int64_t last;
            };
            std::vector<CSpan> spans;
            QSqlQuery query(Database());
            if (!RunSql(query,
                        QStringLiteral("SELECT e.serial, MIN(e.at), MAX(e.at) FROM events e"
                                       " JOIN service_records r ON r.uid = e.readout_uid"
                                       " WHERE r.recorded_utc < ? GROUP BY e.serial"),
                        {Text(beforeUtc)}, error)) {
                return false;
            }
            while (query.next()) {
                spans.push_back({query.value(0).toString().toStdString(),
                                 query.value(1).toLongLong(), query.value(2).toLongLong()});
            }
            if (!RunSql(query, QStringLiteral("DELETE FROM service_records WHERE recorded_utc < ?"),
                        {Text(beforeUtc)}, error)) {
                return false;
            }
            removed = query.numRowsAffected();
            for (const CSpan& span : spans) {
                if (!RecountEventDays(span.serial, static_cast<int>(span.first / 10000),
                                      static_cast<int>(span.last / 10000), error)) {
                    return false;
                }
            }
            return true;
        },
        m_state->lastError);
    return pruned ? std::optional<long long>(removed) : std::nullopt;
}

}  // namespace tarvik::history
