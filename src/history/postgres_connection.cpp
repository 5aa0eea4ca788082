#include "history/postgres_connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "history/sql_placeholders.h"

namespace tarvik::history {
namespace {

// The server's numbers for the types a value is sent or read as.
constexpr Oid kBoolType = 16;
constexpr Oid kInt8Type = 20;
constexpr Oid kInt2Type = 21;
constexpr Oid kInt4Type = 23;
constexpr Oid kOidType = 26;
constexpr Oid kFloat4Type = 700;
constexpr Oid kFloat8Type = 701;
constexpr Oid kNumericType = 1700;
// A text whose type the server takes from where it stands.
constexpr Oid kUnknownType = 0;
// Statements kept prepared at most: the history's own, and the inserts of
// events a few rows short of a whole batch.
constexpr std::size_t kKeptStatements = 64;

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string ResultError(const PGresult* result, const PGconn* connection) {
    if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) {
        return primary;
    }
    const std::string message = Trimmed(PQresultErrorMessage(result));
    return message.empty() ? Trimmed(PQerrorMessage(connection)) : message;
}

bool IsWholeNumber(const char* text) {
    const char* digits = *text == '-' ? text + 1 : text;
    return *digits != '\0' && std::all_of(digits, digits + std::char_traits<char>::length(digits),
                                          [](char c) { return c >= '0' && c <= '9'; });
}

// A value of the answer, sent as text, as the type of its column makes it.
CSqlValue Cell(const PGresult* result, int column) {
    if (PQgetisnull(result, 0, column) != 0) {
        return {};
    }
    const char* text = PQgetvalue(result, 0, column);
    switch (PQftype(result, column)) {
        case kInt8Type:
        case kInt2Type:
        case kInt4Type:
        case kOidType:
            return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
        case kFloat4Type:
        case kFloat8Type:
            return std::strtod(text, nullptr);
        case kNumericType:
            // A SUM of integers is one; a number with a fraction is not.
            if (IsWholeNumber(text)) {
                return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
            }
            return std::strtod(text, nullptr);
        case kBoolType:
            return std::int64_t{text[0] == 't' ? 1 : 0};
        default:
            return std::string(text, static_cast<std::size_t>(PQgetlength(result, 0, column)));
    }
}

// Notices (a table that is there already, …) are not the technician's concern.
void IgnoreNotice(void*, const char*) {}

class CPostgresConnection : public CSqlConnection {
public:
    explicit CPostgresConnection(PGconn* connection) : m_connection(connection) {
        PQsetNoticeProcessor(m_connection, IgnoreNotice, nullptr);
    }
    ~CPostgresConnection() override { PQfinish(m_connection); }
    CPostgresConnection(const CPostgresConnection&) = delete;
    CPostgresConnection& operator=(const CPostgresConnection&) = delete;

    std::optional<std::int64_t> Run(const std::string& sql, const CSqlValues& values,
                                    const std::function<bool(const CSqlRow& row)>& row,
                                    std::string& error) override {
        std::size_t placeholders = 0;
        const std::string numbered = NumberedPlaceholders(sql, placeholders);
        if (!PlaceholdersMatch(placeholders, values.size(), error)) {
            return std::nullopt;
        }
        std::vector<Oid> types;
        std::vector<std::string> texts;
        for (const CSqlValue& value : values) {
            types.push_back(std::holds_alternative<std::int64_t>(value) ? kInt8Type
                            : std::holds_alternative<double>(value)     ? kFloat8Type
                                                                        : kUnknownType);
            texts.push_back(TextOf(value));
        }
        std::vector<const char*> sent;
        for (std::size_t i = 0; i < values.size(); ++i) {
            sent.push_back(IsNull(values[i]) ? nullptr : texts[i].c_str());
        }
        const std::string* name = Prepared(numbered, types, error);
        if (name == nullptr) {
            return std::nullopt;
        }
        if (PQsendQueryPrepared(m_connection, name->c_str(), static_cast<int>(values.size()),
                                sent.data(), nullptr, nullptr, 0) == 0) {
            error = Trimmed(PQerrorMessage(m_connection));
            return std::nullopt;
        }
        // Row by row, so that a large table is never held whole.
        PQsetSingleRowMode(m_connection);
        std::int64_t changed = 0;
        std::string failure;
        bool reading = true;
        CSqlRow cells;
        // Every result is taken, also after a failure or when `row` stops,
        // so that the connection is ready for the next statement.
        while (PGresult* result = PQgetResult(m_connection)) {
            switch (PQresultStatus(result)) {
                case PGRES_SINGLE_TUPLE:
                    if (reading && failure.empty()) {
                        cells.resize(static_cast<std::size_t>(PQnfields(result)));
                        for (std::size_t i = 0; i < cells.size(); ++i) {
                            cells[i] = Cell(result, static_cast<int>(i));
                        }
                        reading = row(cells);
                    }
                    break;
                case PGRES_COMMAND_OK:
                    changed = std::strtoll(PQcmdTuples(result), nullptr, 10);
                    break;
                case PGRES_TUPLES_OK:
                case PGRES_EMPTY_QUERY:
                    break;
                default:
                    if (failure.empty()) {
                        failure = ResultError(result, m_connection);
                    }
                    break;
            }
            PQclear(result);
        }
        if (!failure.empty()) {
            error = failure;
            return std::nullopt;
        }
        return changed;
    }

    bool Reconnect(std::string& error) override {
        // A new connection has none of the old one's prepared statements.
        m_statements.clear();
        PQreset(m_connection);
        if (PQstatus(m_connection) != CONNECTION_OK) {
            error = Trimmed(PQerrorMessage(m_connection));
            return false;
        }
        return true;
    }

private:
    // The name of the statement prepared for `sql` with values of `types`,
    // prepared on first use and kept: a copy or an import runs the same few
    // statements many times. Null, with the server's reason in `error`,
    // when it cannot be prepared.
    const std::string* Prepared(const std::string& sql, const std::vector<Oid>& types,
                                std::string& error) {
        std::string key = sql;
        for (const Oid type : types) {
            key += ' ' + std::to_string(type);
        }
        if (const auto kept = m_statements.find(key); kept != m_statements.end()) {
            return &kept->second;
        }
        if (m_statements.size() >= kKeptStatements) {
            // Names are never used twice, so a statement the server failed
            // to drop stands in nobody's way.
            PQclear(PQexec(m_connection, "DEALLOCATE ALL"));
            m_statements.clear();
        }
        const std::string name = "tarvik_" + std::to_string(++m_prepared);
        PGresult* result = PQprepare(m_connection, name.c_str(), sql.c_str(),
                                     static_cast<int>(types.size()), types.data());
        const bool prepared = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!prepared) {
            error = ResultError(result, m_connection);
        }
        PQclear(result);
        return prepared ? &m_statements.emplace(std::move(key), name).first->second : nullptr;
    }

    PGconn* m_connection;
    std::map<std::string, std::string> m_statements;
    unsigned long long m_prepared = 0;
};

}  // namespace

std::unique_ptr<CSqlConnection> OpenPostgresConnection(const CServerLocation& server,
                                                       std::string& error) {
    std::vector<std::pair<std::string, std::string>> parts = {{"host", server.host},
                                                              {"port", server.port},
                                                              {"dbname", server.database},
                                                              {"user", server.user}};
    parts.insert(parts.end(), server.options.begin(), server.options.end());
    // Texts go both ways in UTF-8, unless the location says otherwise.
    if (std::none_of(parts.begin(), parts.end(),
                     [](const auto& part) { return part.first == "client_encoding"; })) {
        parts.emplace_back("client_encoding", "UTF8");
    }
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : parts) {
        // An empty part is libpq's default.
        if (!value.empty()) {
            keywords.push_back(keyword.c_str());
            values.push_back(value.c_str());
        }
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The database's name is a name, never read as a connection string.
    PGconn* connection = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (connection == nullptr) {
        error = "libpq could not allocate a connection";
        return nullptr;
    }
    if (PQstatus(connection) != CONNECTION_OK) {
        error = Trimmed(PQerrorMessage(connection));
        PQfinish(connection);
        return nullptr;
    }
    return std::make_unique<CPostgresConnection>(connection);
}

}  // namespace tarvik::history
