#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// One named value that an address argument may stand for.
struct CSymbol {
    std::int32_t m_value = 0;
    std::u16string m_name;  // compared exactly, case-sensitive
    std::uint8_t m_attribute = 0;
    bool m_flag = false;
    // Non-zero when the symbol was archived empty.
    std::int32_t m_emptyMarker = 0;
};

constexpr std::size_t kSymbolBuckets = 64;

// Bucket of a name: the sum of its 8-bit character codes modulo 64. Only the
// first 510 characters count, as the name buffer of the hash holds no more.
std::size_t HashName(std::u16string_view name);

// A table of symbols in 64 buckets. It is filled only by reading an archive,
// which places every symbol in the bucket it stood in.
class CSymbols {
public:
    // First symbol of the name's bucket with exactly that name. Writes 0 and
    // returns false when there is none.
    bool Lookup(std::u16string_view name, std::int32_t& value) const;

    std::array<std::vector<CSymbol>, kSymbolBuckets> m_buckets;
    std::uint32_t m_reserved = 0;
};

}  // namespace tarvik
