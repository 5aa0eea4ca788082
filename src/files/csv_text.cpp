/*
 * Turns fields into one CSV record: each passes through CsvField, which quotes only when it must,
 * and they are joined with commas.
 */
#include "files/csv_text.h"

namespace tarvik {
namespace {

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        // Each quote is doubled, so a"b becomes "a""b".
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

}  // namespace

std::string CsvRecord(const std::vector<std::string>& fields) {
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        record += (i == 0 ? "" : ",") + CsvField(fields[i]);
    }
    return record + "\r\n";
}

}  // namespace tarvik
