#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "history/history_location.h"
#include "history/history_store.h"
#include "history/postgres_connection.h"
#include "history/sqlite_connection.h"
#include "support/temp_directory.h"

namespace tarvik::test {

enum class EDatabase { Sqlite, Postgres };

// A history of its own for one test: a SQLite file in a new folder, or a new
// database on the PostgreSQL server that TARVIK_TEST_POSTGRES names (a URI;
// scripts/with-postgres.sh starts one). Removed again when it goes.
class CFreshHistory {
public:
    explicit CFreshHistory(EDatabase kind) {
        if (kind == EDatabase::Sqlite) {
            m_folder = MakeTempDirectory("tarvik-history-");
            m_location.sqlitePath = (std::filesystem::path(m_folder) / "history.sqlite").string();
            m_ready = !m_folder.empty();
            m_problem = m_ready ? "" : "no temporary folder";
            return;
        }
        const char* uri = std::getenv("TARVIK_TEST_POSTGRES");
        if (uri == nullptr || *uri == '\0') {
            m_problem = "TARVIK_TEST_POSTGRES names no PostgreSQL server";
            return;
        }
        std::optional<history::CHistoryLocation> server =
            history::ParseHistoryLocation(uri, m_problem);
        if (!server || !server->onServer) {
            m_problem = "TARVIK_TEST_POSTGRES is not a postgresql:// URI: " + m_problem;
            return;
        }
        m_server = *server;
        std::random_device seed;
        m_location = m_server;
        m_location.server.database =
            "tarvik_test_" + std::to_string(seed()) + "_" + std::to_string(seed());
        m_ready = OnServer("CREATE DATABASE " + m_location.server.database);
    }

    ~CFreshHistory() {
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        } else if (m_ready) {
            OnServer("DROP DATABASE " + m_location.server.database + " WITH (FORCE)");
        }
    }

    CFreshHistory(const CFreshHistory&) = delete;
    CFreshHistory& operator=(const CFreshHistory&) = delete;

    // False, with the reason, when there is no such database to test on.
    bool Ready() const { return m_ready; }
    const std::string& Problem() const { return m_problem; }
    const history::CHistoryLocation& Location() const { return m_location; }

    std::unique_ptr<history::CHistoryStore> Open() const {
        std::string error;
        auto store = history::CHistoryStore::Open(m_location, error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    // A connection of its own to this history's database, as another
    // program would have; null, with the reason in Problem(), when none.
    std::unique_ptr<history::CSqlConnection> Connect() { return ConnectTo(m_location); }

    // Runs one statement on this history's database by a connection of its
    // own, as another program would; the first value of its answer, if any,
    // in `value`.
    bool Run(const std::string& statement, std::string* value = nullptr) {
        return RunOn(m_location, statement, value);
    }

private:
    bool OnServer(const std::string& statement) { return RunOn(m_server, statement, nullptr); }

    std::unique_ptr<history::CSqlConnection> ConnectTo(const history::CHistoryLocation& where) {
        // As long as another program's SQLite connection waits, by default.
        constexpr int kBusyTimeoutMs = 5000;
        return where.onServer
                   ? history::OpenPostgresConnection(where.server, m_problem)
                   : history::OpenSqliteConnection(where.sqlitePath, kBusyTimeoutMs, m_problem);
    }

    // The names in the statements are made here, never given.
    bool RunOn(const history::CHistoryLocation& where, const std::string& statement,
               std::string* value) {
        const std::unique_ptr<history::CSqlConnection> connection = ConnectTo(where);
        if (!connection) {
            return false;
        }
        const std::optional<history::CSqlResult> result =
            connection->Execute(statement, {}, m_problem);
        if (!result) {
            return false;
        }
        m_problem.clear();
        if (value != nullptr && !result->rows.empty() && !result->rows.front().empty()) {
            *value = history::TextOf(result->rows.front().front());
        }
        return true;
    }

    history::CHistoryLocation m_location;
    history::CHistoryLocation m_server;
    std::string m_folder;
    bool m_ready = false;
    std::string m_problem;
};

// A test run once on each database. PostgreSQL is skipped when no server is
// named, unless TARVIK_REQUIRE_POSTGRES=1 says it must be there (as in CI).
class HistoryDatabaseTest : public ::testing::TestWithParam<EDatabase> {
protected:
    void SetUp() override {
        m_history = std::make_unique<CFreshHistory>(GetParam());
        if (m_history->Ready()) {
            return;
        }
        const char* required = std::getenv("TARVIK_REQUIRE_POSTGRES");
        if (GetParam() == EDatabase::Postgres &&
            (required == nullptr || std::string(required) != "1")) {
            GTEST_SKIP() << m_history->Problem();
        }
        FAIL() << m_history->Problem();
    }

    CFreshHistory& History() { return *m_history; }

private:
    std::unique_ptr<CFreshHistory> m_history;
};

inline std::string DatabaseName(const ::testing::TestParamInfo<EDatabase>& info) {
    return info.param == EDatabase::Sqlite ? "Sqlite" : "Postgres";
}

// INSTANTIATE_TEST_SUITE_P(Databases, SomeTest, kBothDatabases, DatabaseName);
inline const auto kBothDatabases = ::testing::Values(EDatabase::Sqlite, EDatabase::Postgres);

}  // namespace tarvik::test
