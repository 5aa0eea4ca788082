#pragma once

#include <string>
#include <vector>

namespace tarvik {

// One record of a CSV file as RFC 4180 has it: fields separated by commas,
// CR LF at the end; a field holding a comma, a quote, a CR or an LF is put
// in quotes, its quotes doubled.
std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace tarvik
