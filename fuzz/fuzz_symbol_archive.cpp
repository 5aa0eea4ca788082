// Arbitrary bytes as a symbol archive. A refused archive must leave the table
// alone and say why; an accepted one must survive being written and read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "protocol/symbol_archive.h"

namespace {

using tarvik::CSymbol;
using tarvik::CSymbols;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool SameFields(const CSymbol& a, const CSymbol& b) {
    return a.m_value == b.m_value && a.m_name == b.m_name && a.m_attribute == b.m_attribute &&
           a.m_flag == b.m_flag;
}

bool SameSymbols(const CSymbols& a, const CSymbols& b) {
    for (std::size_t bucket = 0; bucket < tarvik::kSymbolBuckets; ++bucket) {
        const std::vector<CSymbol>& left = a.m_buckets[bucket];
        const std::vector<CSymbol>& right = b.m_buckets[bucket];
        if (left.size() != right.size()) {
            return false;
        }
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!SameFields(left[i], right[i])) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CSymbols table;
    table.m_reserved = 7;
    table.m_buckets[0].push_back(CSymbol{1, u"sentinel", 2, true, 0});
    std::string error;
    if (!tarvik::ReadSymbolArchive(data, size, table, error)) {
        Require(!error.empty());
        Require(table.m_reserved == 7 && table.m_buckets[0].size() == 1 &&
                table.m_buckets[0][0].m_name == u"sentinel");
        for (std::size_t bucket = 1; bucket < tarvik::kSymbolBuckets; ++bucket) {
            Require(table.m_buckets[bucket].empty());
        }
        return 0;
    }

    const std::vector<std::uint8_t> written = tarvik::WriteSymbolArchive(table);
    // Reserved word and 64 counts, and per symbol at least its reference,
    // empty marker, value, name marker, 1-byte length, attribute and flag.
    std::size_t leastSize = 4 + 2 * tarvik::kSymbolBuckets;
    for (const std::vector<CSymbol>& bucket : table.m_buckets) {
        for (const CSymbol& symbol : bucket) {
            leastSize += 2 + 4 + 4 + 3 + 1 + 2 * symbol.m_name.size() + 1 + 1;
        }
    }
    Require(written.size() >= leastSize);

    CSymbols reread;
    Require(tarvik::ReadSymbolArchive(written.data(), written.size(), reread, error));
    Require(reread.m_reserved == 0);
    Require(SameSymbols(table, reread));
    for (const std::vector<CSymbol>& bucket : reread.m_buckets) {
        for (const CSymbol& symbol : bucket) {
            Require(symbol.m_emptyMarker == 0);
        }
    }
    // Writing is stable once the empty markers are gone.
    Require(tarvik::WriteSymbolArchive(reread) == written);
    return 0;
}
