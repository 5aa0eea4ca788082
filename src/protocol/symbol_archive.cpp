#include "protocol/symbol_archive.h"

#include <array>
#include <string_view>
#include <utility>

#include "protocol/text_encoding.h"

namespace tarvik {
namespace {

// Object references. Every class and every object gets the next index,
// starting at 1; index 0 is the null object. A 2-byte reference with the
// class tag set means a new object of the class with that index; without it,
// an object read before. The big-index form carries the same in 4 bytes, with
// the class tag in bit 31.
constexpr std::uint16_t kBigIndexTag = 0x7FFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint32_t kShortIndexMask = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
constexpr std::uint32_t kFirstIndex = 1;

constexpr std::string_view kSymbolClassName = "CSymbol";
constexpr std::uint16_t kSymbolSchema = 1;

// Precedes every name stored as UTF-16; a name without it is 8-bit characters.
constexpr std::array<std::uint8_t, 3> kUtf16NameMarker = {0xFF, 0xFE, 0xFF};

// The smallest entry of a bucket list is a bare 2-byte reference.
constexpr std::size_t kMinEntryBytes = 2;

constexpr const char* kEndsEarly = "Symbol archive ends early";

// A number stored in widening steps: a step's field holds the value when it is
// below the step's limit; otherwise the field is all ones and the next step
// follows. The last step always holds the value.
struct CWidthStep {
    std::size_t bytes;
    std::uint32_t limit;
};

// Bucket counts: 2 bytes, else FF FF and 4 bytes.
constexpr std::array<CWidthStep, 2> kCountSteps = {{{2, 0xFFFF}, {4, 0xFFFFFFFF}}};

// Name lengths in characters: 1 byte, else FF and 2 bytes, else FF FF FF and 4
// bytes. The 2-byte length stays below FFFE, as FF FE FF is the UTF-16 marker.
constexpr std::array<CWidthStep, 3> kNameLengthSteps = {{{1, 0xFF}, {2, 0xFFFE}, {4, 0xFFFFFFFF}}};

constexpr std::uint32_t AllOnes(std::size_t bytes) {
    return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
}

class CByteSink {
public:
    void PutUnsigned(std::uint32_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }

    template <std::size_t N>
    void PutStepped(const std::array<CWidthStep, N>& steps, std::uint32_t value) {
        for (std::size_t i = 0; i + 1 < N; ++i) {
            if (value < steps[i].limit) {
                PutUnsigned(value, steps[i].bytes);
                return;
            }
            PutUnsigned(AllOnes(steps[i].bytes), steps[i].bytes);
        }
        PutUnsigned(value, steps[N - 1].bytes);
    }

    void PutText(std::string_view text) {
        for (const char c : text) {
            m_bytes.push_back(static_cast<std::uint8_t>(c));
        }
    }

    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Bounds-checked little-endian reads over the archive bytes. A read that would
// pass the end consumes nothing, fails and leaves the reason in the error text.
class CByteCursor {
public:
    CByteCursor(const std::uint8_t* data, std::size_t size, std::string& error)
        : m_data(data), m_size(size), m_error(error) {}

    std::size_t Remaining() const { return m_size - m_pos; }

    // True when the rest of the archive is long enough for `items` items of
    // `itemBytes` bytes each.
    bool Holds(std::size_t items, std::size_t itemBytes) const {
        return items <= Remaining() / itemBytes;
    }

    bool ReadUnsigned(std::size_t width, std::uint32_t& value) {
        if (!Holds(width, 1)) {
            return EndsEarly();
        }
        value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value |= static_cast<std::uint32_t>(m_data[m_pos + i]) << (8 * i);
        }
        m_pos += width;
        return true;
    }

    template <std::size_t N>
    bool ReadStepped(const std::array<CWidthStep, N>& steps, std::uint32_t& value) {
        for (std::size_t i = 0; i < N; ++i) {
            if (!ReadUnsigned(steps[i].bytes, value)) {
                return false;
            }
            if (value != AllOnes(steps[i].bytes)) {
                return true;
            }
        }
        return true;
    }

    bool ReadText(std::size_t count, std::string& text) {
        if (!Holds(count, 1)) {
            return EndsEarly();
        }
        text.clear();
        for (std::size_t i = 0; i < count; ++i) {
            text.push_back(static_cast<char>(m_data[m_pos + i]));
        }
        m_pos += count;
        return true;
    }

    // Moves past `expected` when the next bytes are exactly these.
    template <std::size_t N>
    bool SkipIfNext(const std::array<std::uint8_t, N>& expected) {
        if (!Holds(N, 1)) {
            return false;
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (m_data[m_pos + i] != expected[i]) {
                return false;
            }
        }
        m_pos += N;
        return true;
    }

    bool EndsEarly() {
        m_error = kEndsEarly;
        return false;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    std::string& m_error;
};

// Reads one table written as the first thing in an archive.
class CSymbolArchiveReader {
public:
    CSymbolArchiveReader(const std::uint8_t* data, std::size_t size, std::string& error)
        : m_cursor(data, size, error), m_error(error) {}

    bool ReadTable(CSymbols& table) {
        if (!m_cursor.ReadUnsigned(4, table.m_reserved)) {
            return false;
        }
        for (std::size_t bucket = 0; bucket < kSymbolBuckets; ++bucket) {
            if (!ReadBucket(table, bucket)) {
                return false;
            }
        }
        return true;
    }

private:
    // What an index stands for: the symbol class, or a symbol already read.
    struct CIndexEntry {
        bool m_isClass;
    };

    bool ReadBucket(CSymbols& table, std::size_t bucket) {
        std::uint32_t count = 0;
        if (!m_cursor.ReadStepped(kCountSteps, count)) {
            return false;
        }
        if (!m_cursor.Holds(count, kMinEntryBytes)) {
            return Fail("Symbol archive bucket " + std::to_string(bucket) + " claims " +
                        std::to_string(count) + " symbols but only " +
                        std::to_string(m_cursor.Remaining()) + " bytes remain");
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!ReadEntry(table, bucket)) {
                return false;
            }
        }
        return true;
    }

    bool ReadEntry(CSymbols& table, std::size_t bucket) {
        std::uint32_t tag = 0;
        if (!m_cursor.ReadUnsigned(2, tag)) {
            return false;
        }
        if (tag == kNewClassTag) {
            return ReadSymbolClass() && ReadNewSymbol(table, bucket);
        }
        std::uint32_t reference =
            (tag & kClassTag) != 0 ? kBigClassTag | (tag & kShortIndexMask) : tag;
        if (tag == kBigIndexTag && !m_cursor.ReadUnsigned(4, reference)) {
            return false;
        }
        const std::uint32_t index = reference & ~kBigClassTag;
        if ((reference & kBigClassTag) != 0) {
            return FindEntry(index, true) != nullptr && ReadNewSymbol(table, bucket);
        }
        if (index == 0) {
            // A null entry holds no symbol, so there is nothing to keep.
            return true;
        }
        if (FindEntry(index, false) == nullptr) {
            return false;
        }
        // A table owns each of its symbols once; a symbol listed twice would
        // also let a tiny archive claim any amount of memory.
        return Fail("Symbol archive lists object " + std::to_string(index) + " twice");
    }

    bool ReadSymbolClass() {
        std::uint32_t schema = 0;
        std::uint32_t nameLength = 0;
        std::string name;
        if (!m_cursor.ReadUnsigned(2, schema) || !m_cursor.ReadUnsigned(2, nameLength) ||
            !m_cursor.ReadText(nameLength, name)) {
            return false;
        }
        if (name != kSymbolClassName) {
            return Fail("Symbol archive names class \"" + Local8BitToUtf8(name) +
                        "\" instead of CSymbol");
        }
        if (schema != kSymbolSchema) {
            return Fail("Unsupported schema " + std::to_string(schema) + " for class CSymbol");
        }
        m_indices.push_back({true});
        return true;
    }

    bool ReadNewSymbol(CSymbols& table, std::size_t bucket) {
        CSymbol symbol;
        if (!ReadSymbolData(symbol)) {
            return false;
        }
        m_indices.push_back({false});
        table.m_buckets[bucket].push_back(std::move(symbol));
        return true;
    }

    bool ReadSymbolData(CSymbol& symbol) {
        std::uint32_t emptyMarker = 0;
        if (!m_cursor.ReadUnsigned(4, emptyMarker)) {
            return false;
        }
        symbol.m_emptyMarker = static_cast<std::int32_t>(emptyMarker);
        if (emptyMarker != 0) {
            // An empty symbol: no further bytes, every field keeps its default.
            return true;
        }
        std::uint32_t value = 0;
        std::uint32_t attribute = 0;
        std::uint32_t flag = 0;
        if (!m_cursor.ReadUnsigned(4, value) || !ReadName(symbol.m_name) ||
            !m_cursor.ReadUnsigned(1, attribute) || !m_cursor.ReadUnsigned(1, flag)) {
            return false;
        }
        symbol.m_value = static_cast<std::int32_t>(value);
        symbol.m_attribute = static_cast<std::uint8_t>(attribute);
        symbol.m_flag = flag != 0;
        return true;
    }

    bool ReadName(std::u16string& name) {
        const bool utf16 = m_cursor.SkipIfNext(kUtf16NameMarker);
        std::uint32_t length = 0;
        if (!m_cursor.ReadStepped(kNameLengthSteps, length)) {
            return false;
        }
        if (!utf16) {
            std::string eightBit;
            if (!m_cursor.ReadText(length, eightBit)) {
                return false;
            }
            name = Utf8ToUtf16(Local8BitToUtf8(eightBit));
            return true;
        }
        if (!m_cursor.Holds(length, sizeof(char16_t))) {
            return m_cursor.EndsEarly();
        }
        name.resize(length);
        for (char16_t& unit : name) {
            std::uint32_t code = 0;
            m_cursor.ReadUnsigned(sizeof(char16_t), code);  // room checked above
            unit = static_cast<char16_t>(code);
        }
        return true;
    }

    // The entry of an index that must already stand for a class (or for an
    // object); null, with the error text set, when it does not.
    const CIndexEntry* FindEntry(std::uint32_t index, bool wantClass) {
        const std::string number = std::to_string(index);
        if (index < kFirstIndex || index - kFirstIndex >= m_indices.size()) {
            Fail("Symbol archive refers to an unknown " +
                 std::string(wantClass ? "class" : "object") + " index " + number);
            return nullptr;
        }
        const CIndexEntry& entry = m_indices[index - kFirstIndex];
        if (entry.m_isClass != wantClass) {
            Fail(wantClass ? "Symbol archive refers to object index " + number +
                                 " where a class is expected"
                           : "Symbol archive refers to class index " + number +
                                 " where an object is expected");
            return nullptr;
        }
        return &entry;
    }

    bool Fail(std::string text) {
        m_error = std::move(text);
        return false;
    }

    CByteCursor m_cursor;
    std::string& m_error;
    // Entry i stands for index kFirstIndex + i.
    std::vector<CIndexEntry> m_indices;
};

void WriteName(CByteSink& sink, const std::u16string& name) {
    for (const std::uint8_t byte : kUtf16NameMarker) {
        sink.PutUnsigned(byte, 1);
    }
    sink.PutStepped(kNameLengthSteps, static_cast<std::uint32_t>(name.size()));
    for (const char16_t unit : name) {
        sink.PutUnsigned(unit, sizeof(char16_t));
    }
}

void WriteSymbolData(CByteSink& sink, const CSymbol& symbol) {
    sink.PutUnsigned(0, 4);  // empty marker: the symbol always carries its data
    sink.PutUnsigned(static_cast<std::uint32_t>(symbol.m_value), 4);
    WriteName(sink, symbol.m_name);
    sink.PutUnsigned(symbol.m_attribute, 1);
    sink.PutUnsigned(symbol.m_flag ? 1 : 0, 1);
}

}  // namespace

std::vector<std::uint8_t> WriteSymbolArchive(const CSymbols& table) {
    CByteSink sink;
    sink.PutUnsigned(0, 4);  // reserved word
    // The table is the first thing in the archive, so the symbol class takes
    // the first index and every symbol after the first refers to it.
    bool classWritten = false;
    for (const std::vector<CSymbol>& bucket : table.m_buckets) {
        sink.PutStepped(kCountSteps, static_cast<std::uint32_t>(bucket.size()));
        for (const CSymbol& symbol : bucket) {
            if (classWritten) {
                sink.PutUnsigned(kClassTag | kFirstIndex, 2);
            } else {
                sink.PutUnsigned(kNewClassTag, 2);
                sink.PutUnsigned(kSymbolSchema, 2);
                sink.PutUnsigned(static_cast<std::uint32_t>(kSymbolClassName.size()), 2);
                sink.PutText(kSymbolClassName);
                classWritten = true;
            }
            WriteSymbolData(sink, symbol);
        }
    }
    return sink.Take();
}

bool ReadSymbolArchive(const std::uint8_t* data, std::size_t size, CSymbols& table,
                       std::string& error) {
    CSymbols parsed;
    std::string reason;
    CSymbolArchiveReader reader(data, size, reason);
    if (!reader.ReadTable(parsed)) {
        error = std::move(reason);
        return false;
    }
    table = std::move(parsed);
    return true;
}

}  // namespace tarvik
