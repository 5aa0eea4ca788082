/*
 * Wraps one SQLite handle as a CSqlConnection. Run takes the statement prepared for the exact SQL
 * text, checks the value count against its placeholders, binds the values, hands each result row
 * to the caller's callback and returns how many rows it changed. Statements are kept per text in a
 * map owned by the connection, and each is reset and unbound after every run so it can be reused.
 * OpenSqliteConnection opens or creates the file and sets its busy wait.
 */
#include "history/sqlite_connection.h"

#include <sqlite3.h>

#include <cctype>
#include <map>

namespace tarvik::history {
namespace {

// Statements kept prepared at most: the history's own, and the inserts of
// events a few rows short of a whole batch.
constexpr std::size_t kKeptStatements = 64;

class CSqliteConnection : public CSqlConnection {
public:
    explicit CSqliteConnection(sqlite3* db) : m_db(db) {}
    // Statements are finalized before the handle is closed, since SQLite will not close a handle
    // that still has unfinalized statements.
    ~CSqliteConnection() override {
        for (const auto& [sql, statement] : m_statements) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(m_db);
    }
    CSqliteConnection(const CSqliteConnection&) = delete;
    CSqliteConnection& operator=(const CSqliteConnection&) = delete;

    std::optional<std::int64_t> Run(const std::string& sql, const CSqlValues& values,
                                    const std::function<bool(const CSqlRow& row)>& row,
                                    std::string& error) override {
        sqlite3_stmt* statement = Prepared(sql, error);
        if (statement == nullptr) {
            return std::nullopt;
        }
        // Reset and unbound whichever way the statement ends, for its next run.
        struct CReset {
            sqlite3_stmt* statement;
            ~CReset() {
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
            }
        } reset{statement};
        // Checked before binding, so a wrong number of values fails the run without touching the
        // statement.
        if (!PlaceholdersMatch(static_cast<std::size_t>(sqlite3_bind_parameter_count(statement)),
                               values.size(), error)) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            // SQLite numbers parameters from 1: values[0] binds to place 1, and values[2] to place
            // 3.
            if (!Bind(statement, static_cast<int>(i) + 1, values[i])) {
                error = sqlite3_errmsg(m_db);
                return std::nullopt;
            }
        }
        CSqlRow cells;
        for (;;) {
            const int stepped = sqlite3_step(statement);
            if (stepped == SQLITE_DONE) {
                break;
            }
            if (stepped != SQLITE_ROW) {
                error = sqlite3_errmsg(m_db);
                return std::nullopt;
            }
            // The vector is resized by the column count on each step and refilled in place, so the
            // callback must copy what it keeps.
            cells.resize(static_cast<std::size_t>(sqlite3_column_count(statement)));
            for (std::size_t i = 0; i < cells.size(); ++i) {
                cells[i] = Column(statement, static_cast<int>(i));
            }
            // A callback returning false stops reading early; CReset then resets the statement,
            // and the change count is still returned.
            if (!row(cells)) {
                break;
            }
        }
        // Only what the statement changed itself, not the rows a foreign
        // key's ON DELETE took with them.
        return sqlite3_stmt_readonly(statement) != 0 ? 0 : sqlite3_changes64(m_db);
    }

    bool Reconnect(std::string&) override { return true; }

private:
    // The statement for `sql`, prepared once and kept: a copy or an import
    // runs the same few statements many times.
    sqlite3_stmt* Prepared(const std::string& sql, std::string& error) {
        // Looked up by the exact text, so the same statement written with other spacing is
        // prepared and kept again.
        if (const auto kept = m_statements.find(sql); kept != m_statements.end()) {
            return kept->second;
        }
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &statement,
                               &tail) != SQLITE_OK) {
            error = sqlite3_errmsg(m_db);
            return nullptr;
        }
        // sqlite3_prepare_v2 compiles only the first statement and points tail past it; a null
        // statement means the text held only space or comments.
        if (statement == nullptr || !OnlySpace(tail)) {
            sqlite3_finalize(statement);
            error = "one statement is to be run at a time";
            return nullptr;
        }
        // Once 64 are kept, all of them are finalized and the map is cleared, and the new
        // statement becomes the first of the next set.
        if (m_statements.size() >= kKeptStatements) {
            for (const auto& [text, kept] : m_statements) {
                sqlite3_finalize(kept);
            }
            m_statements.clear();
        }
        m_statements.emplace(sql, statement);
        return statement;
    }

    static bool OnlySpace(const char* text) {
        for (; text != nullptr && *text != '\0'; ++text) {
            if (std::isspace(static_cast<unsigned char>(*text)) == 0) {
                return false;
            }
        }
        return true;
    }

    // Any alternative other than integer, real or text binds as NULL; SQLITE_TRANSIENT has SQLite
    // copy the text, so the string need not outlive the call.
    static bool Bind(sqlite3_stmt* statement, int place, const CSqlValue& value) {
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            return sqlite3_bind_int64(statement, place, *number) == SQLITE_OK;
        }
        if (const auto* real = std::get_if<double>(&value)) {
            return sqlite3_bind_double(statement, place, *real) == SQLITE_OK;
        }
        if (const auto* text = std::get_if<std::string>(&value)) {
            return sqlite3_bind_text64(statement, place, text->data(), text->size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
        }
        return sqlite3_bind_null(statement, place) == SQLITE_OK;
    }

    static CSqlValue Column(sqlite3_stmt* statement, int column) {
        switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
            case SQLITE_FLOAT:
                return sqlite3_column_double(statement, column);
            case SQLITE_NULL:
                return {};
            default: {
                // Text, or a blob, as its bytes.
                const auto* bytes =
                    static_cast<const char*>(sqlite3_column_blob(statement, column));
                // The byte count is taken after the blob pointer, as SQLite wants it; an empty
                // value gives a null pointer and so an empty string.
                const int size = sqlite3_column_bytes(statement, column);
                return bytes == nullptr ? std::string()
                                        : std::string(bytes, static_cast<std::size_t>(size));
            }
        }
    }

    sqlite3* m_db;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

}  // namespace

std::unique_ptr<CSqlConnection> OpenSqliteConnection(const std::string& path, int busyTimeoutMs,
                                                     std::string& error) {
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails; its message is more precise than
        // the bare code, and the handle must still be closed.
        error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
        sqlite3_close(db);
        return nullptr;
    }
    // Without this, a statement on a locked file fails at once with a busy error.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return std::make_unique<CSqliteConnection>(db);
}

}  // namespace tarvik::history
