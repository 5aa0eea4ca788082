/*
 * Renders a query's answer table three ways from the same cells: lined-up text for a person, CSV,
 * and a JSON array of objects. CellText is shared by the text and CSV paths. A null cell becomes
 * empty, a string gives its own text, and anything else gives its JSON form, so 42 prints as 42
 * and true as true. JSON keeps each cell unchanged. Rows are expected to hold one cell per column,
 * since both the widths and the JSON keys are looked up by a cell's position.
 */
#include "answer_table.h"

#include <algorithm>

#include "files/csv_text.h"
#include "protocol/text_encoding.h"

namespace tarvik::cli {
namespace {

// One line of a table for a person: a message's line ends would break it.
std::string OnOneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    return text;
}

}  // namespace

std::string CellText(const Json& cell) {
    if (cell.is_null()) {
        return {};
    }
    return cell.is_string() ? cell.get<std::string>() : cell.dump();
}

void PrintAligned(const AnswerTable& table, const std::string& what, std::ostream& out) {
    if (table.rows.empty()) {
        out << "No " << what << ".\n";
        return;
    }
    std::vector<std::vector<std::string>> lines(1);
    for (const AnswerColumn& column : table.columns) {
        lines[0].push_back(column.label);
    }
    for (const auto& row : table.rows) {
        std::vector<std::string>& line = lines.emplace_back();
        for (const Json& cell : row) {
            // Null shows as "-", so an empty string and a missing value look different on screen.
            // Other cells are converted to UTF-8 and flattened onto one line before their widths
            // are taken.
            line.push_back(cell.is_null() ? "-" : OnOneLine(Local8BitToUtf8(CellText(cell))));
        }
    }
    // Widths count the bytes of the converted text, and the header labels take part in them.
    std::vector<std::size_t> widths(table.columns.size());
    for (const auto& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            widths[i] = std::max(widths[i], line[i].size());
        }
    }
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            text += line[i];
            // Each column is padded to two spaces beyond its widest cell, and nothing follows the
            // last column. With widths 5 and 3, "ab" is followed by 5 spaces.
            if (i + 1 < line.size()) {
                text += std::string(widths[i] - line[i].size() + 2, ' ');
            }
        }
        out << text << '\n';
    }
}

std::string CsvText(const AnswerTable& table) {
    std::vector<std::string> header;
    for (const AnswerColumn& column : table.columns) {
        // The CSV header uses the column names, not the labels a person sees.
        header.push_back(column.name);
    }
    std::string text = CsvRecord(header);
    for (const auto& row : table.rows) {
        std::vector<std::string> fields;
        for (const Json& cell : row) {
            fields.push_back(CellText(cell));
        }
        text += CsvRecord(fields);
    }
    return text;
}

Json JsonRows(const AnswerTable& table) {
    Json rows = Json::array();
    for (const auto& row : table.rows) {
        Json object = Json::object();
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Keys are the column names; if two columns share a name, the later cell wins.
            object[table.columns[i].name] = row[i];
        }
        rows.push_back(object);
    }
    return rows;
}

}  // namespace tarvik::cli
