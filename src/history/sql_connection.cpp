/*
 * Helpers around CSqlConnection's single virtual Run: conversions of a result value to an integer
 * or a text, a check of the placeholder count, and Execute and FirstValue. Execute and FirstValue
 * differ only in the row callback they pass to Run.
 */
#include "history/sql_connection.h"

#include <cstdio>
#include <cstdlib>

namespace tarvik::history {

std::int64_t IntegerOf(const CSqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return *number;
    }
    if (const auto* real = std::get_if<double>(&value)) {
        // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<std::int64_t>(*real);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        // strtoll reads leading digits only: "12ab" gives 12 and "ab" gives 0.
        return std::strtoll(text->c_str(), nullptr, 10);
    }
    return 0;
}

std::string TextOf(const CSqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*number);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        // The fewest digits that read back as the same number.
        char digits[32];
        // 0.1 reads back at 15 digits as "0.1"; a value that no precision reproduces keeps its
        // 17-digit text.
        for (int precision = 15; precision <= 17; ++precision) {
            std::snprintf(digits, sizeof digits, "%.*g", precision, *real);
            if (std::strtod(digits, nullptr) == *real) {
                break;
            }
        }
        return digits;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    return {};
}

bool PlaceholdersMatch(std::size_t placeholders, std::size_t values, std::string& error) {
    if (placeholders == values) {
        return true;
    }
    error = "the statement has " + std::to_string(placeholders) + " placeholders for " +
            std::to_string(values) + " values";
    return false;
}

std::optional<CSqlResult> CSqlConnection::Execute(const std::string& sql, const CSqlValues& values,
                                                  std::string& error) {
    CSqlResult result;
    const std::optional<std::int64_t> changed = Run(
        sql, values,
        [&result](const CSqlRow& row) {
            result.rows.push_back(row);
            // Returning true keeps Run reading, so every row is kept.
            return true;
        },
        error);
    if (!changed) {
        return std::nullopt;
    }
    result.changed = *changed;
    return result;
}

std::optional<CSqlValue> CSqlConnection::FirstValue(const std::string& sql,
                                                    const CSqlValues& values, std::string& error) {
    std::optional<CSqlValue> first;
    const bool ran = Run(
                         sql, values,
                         [&first](const CSqlRow& row) {
                             first = row.empty() ? CSqlValue() : row.front();
                             // Returning false stops Run after the first row; an empty row counts
                             // as NULL.
                             return false;
                         },
                         error)
                         .has_value();
    // Run succeeded but gave no row: first stays empty, and the error says why.
    if (ran && !first) {
        error = "the database answered no row";
    }
    return ran ? first : std::nullopt;
}

}  // namespace tarvik::history
