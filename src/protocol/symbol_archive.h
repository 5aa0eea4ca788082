#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/symbol_table.h"

namespace tarvik {

// Writes the table as the first thing in a new object archive: the reserved
// word as 0, then the symbol lists of the 64 buckets in order. Every symbol is
// written with the empty marker 0, so one that was read empty comes back as a
// symbol with value 0 and an empty name.
std::vector<std::uint8_t> WriteSymbolArchive(const CSymbols& table);

// Reads a table from an archive that starts with it. Each symbol goes to the
// tail of the bucket it stands in; names are not hashed again. Null entries in
// a bucket list are skipped, and bytes after the 64 lists are left unread, as
// the archive may hold further objects. On failure returns false with an
// English description in `error` and leaves `table` unchanged.
bool ReadSymbolArchive(const std::uint8_t* data, std::size_t size, CSymbols& table,
                       std::string& error);

}  // namespace tarvik
