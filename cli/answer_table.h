#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "json_report.h"

namespace tarvik::cli {

struct AnswerColumn {
    const char* name;   // in JSON and the CSV header
    const char* label;  // above the column for a person
};

// A query's answer as a table: the same cells for a person, as CSV and in
// JSON, where a cell that is null is "-", empty or null.
struct AnswerTable {
    std::vector<AnswerColumn> columns;
    std::vector<std::vector<Json>> rows;
};

// Columns lined up under their labels; "No <what>." without rows.
void PrintAligned(const AnswerTable& table, const std::string& what, std::ostream& out);

// RFC 4180 with a header row of the column names, CR LF line ends.
std::string CsvText(const AnswerTable& table);

// The rows as an array of objects keyed by column name.
Json JsonRows(const AnswerTable& table);

// A cell as CSV and a person show it.
std::string CellText(const Json& cell);

}  // namespace tarvik::cli
