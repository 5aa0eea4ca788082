/*
 * Sorts symbol names into 64 buckets by summing their UTF-8 bytes, and finds a name's value by
 * scanning only that bucket, so a symbol stored in any other bucket is never found.
 */
#include "protocol/symbol_table.h"

#include "protocol/text_encoding.h"

namespace tarvik {
namespace {

constexpr std::size_t kMaxHashedChars = 510;

}  // namespace

std::size_t HashName(std::u16string_view name) {
    const std::string eightBit = Utf16ToUtf8(name);
    // Bytes are counted, not characters: a non-ASCII character adds two to four bytes. "AB" sums
    // 65 + 66 = 131, which is bucket 3.
    const std::size_t count = eightBit.size() < kMaxHashedChars ? eightBit.size() : kMaxHashedChars;
    std::size_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += static_cast<unsigned char>(eightBit[i]);
    }
    return sum % kSymbolBuckets;
}

bool CSymbols::Lookup(std::u16string_view name, std::int32_t& value) const {
    for (const CSymbol& symbol : m_buckets[HashName(name)]) {
        if (symbol.m_name == name) {
            value = symbol.m_value;
            return true;
        }
    }
    value = 0;
    return false;
}

}  // namespace tarvik
