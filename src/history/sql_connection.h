#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarvik::history {

// A value as a statement takes it or an answer gives it: NULL, an integer,
// a floating-point number or a text.
using CSqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using CSqlValues = std::vector<CSqlValue>;
using CSqlRow = std::vector<CSqlValue>;

// Values as the history's columns take them.
inline CSqlValue Text(const std::string& text) {
    return text;
}
inline CSqlValue Number(std::int64_t value) {
    return value;
}
inline CSqlValue Number(const std::optional<std::int64_t>& value) {
    return value ? CSqlValue(*value) : CSqlValue();
}

inline bool IsNull(const CSqlValue& value) {
    return std::holds_alternative<std::monostate>(value);
}
// A value read as an integer: a number as it is (a fraction cut off), a text
// by its leading digits, NULL as 0.
std::int64_t IntegerOf(const CSqlValue& value);
// A value read as a text: a number in decimal, NULL as an empty text.
std::string TextOf(const CSqlValue& value);

// Whether a statement's placeholders match the values given; when they do
// not, `error` says both counts.
bool PlaceholdersMatch(std::size_t placeholders, std::size_t values, std::string& error);

// Every row of an answer, and the rows the statement inserted, changed or
// deleted itself.
struct CSqlResult {
    std::vector<CSqlRow> rows;
    std::int64_t changed = 0;
};

// One connection to a database, used from the thread that opened it only.
// Each statement is one statement; every value goes in as a bound parameter
// in place of a ? outside string literals, quoted names and comments.
class CSqlConnection {
public:
    virtual ~CSqlConnection() = default;

    // Runs `sql` with `values`, handing each row of its answer to `row`, which
    // may stop the reading by returning false; while it reads, `row` runs
    // nothing on this connection (another one is free). The rows changed,
    // or none with the database's reason in `error`.
    virtual std::optional<std::int64_t> Run(const std::string& sql, const CSqlValues& values,
                                            const std::function<bool(const CSqlRow& row)>& row,
                                            std::string& error) = 0;
    // Connects again after the database ended the connection; a SQLite
    // file's connection is never lost.
    virtual bool Reconnect(std::string& error) = 0;

    // Runs `sql` with `values` and keeps its whole answer.
    std::optional<CSqlResult> Execute(const std::string& sql, const CSqlValues& values,
                                      std::string& error);
    // The first value of the answer's first row; none, with a reason, when
    // the statement failed or answered no row.
    std::optional<CSqlValue> FirstValue(const std::string& sql, const CSqlValues& values,
                                        std::string& error);
};

}  // namespace tarvik::history
