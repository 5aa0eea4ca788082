/*
 * Tests the symbol archive reader and writer against hand-built byte strings. An archive holds a
 * 32-bit reserved word and then one list per bucket; each list is a count followed by two-byte
 * references, and these may carry a class header and the symbol's data. The helpers Cat, U16, U32,
 * Ascii, Data and Archive spell out that layout in little-endian order. Contents flattens a table
 * into (bucket, fields) pairs in bucket and list order, so two tables compare equal only if order
 * and every field match. Read expects success. ReadError expects refusal and also checks that the
 * table it passed in kept its prior contents, so a failed read must leave its output untouched.
 */
#include "protocol/symbol_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tarvik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the parts in the order given; an empty list gives an empty vector.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Low byte first, so 0x1234 becomes {0x34, 0x12}.
Bytes U16(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

// Two 16-bit halves, low half first, so 0x01020304 becomes 04 03 02 01.
Bytes U32(std::uint32_t value) {
    return Cat(
        {U16(static_cast<std::uint16_t>(value)), U16(static_cast<std::uint16_t>(value >> 16))});
}

// Copies the characters as bytes, with no terminator.
Bytes Ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Reference to a new object of a new class "CSymbol", schema 1.
const Bytes kSymbolClass = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00}, Ascii("CSymbol")});
// Reference to a new object of class index 1.
const Bytes kNextSymbol = {0x01, 0x80};

// Data of a symbol with a short UTF-16 name of ASCII characters.
Bytes Data(std::int32_t value, std::string_view name, std::uint8_t attribute = 0,
           std::uint8_t flag = 0) {
    // The layout is the empty-marker word (written 0 here), the value, the three-byte UTF-16 mark
    // and a one-byte length. The length is cast to a byte, so only names under 255 characters
    // encode correctly.
    Bytes out = Cat({U32(0),
                     U32(static_cast<std::uint32_t>(value)),
                     {0xFF, 0xFE, 0xFF, static_cast<std::uint8_t>(name.size())}});
    // Each character becomes one UTF-16 unit, low byte first with a zero high byte, which holds
    // only for ASCII.
    for (const char c : name) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    // Attribute and flag take one byte each and close the symbol.
    out.push_back(attribute);
    out.push_back(flag);
    return out;
}

// The count and the entries of one bucket list.
struct BucketList {
    // Index of the bucket whose list replaces the default empty one.
    std::size_t bucket;
    // The whole list, its count included.
    Bytes bytes;
};

// An archive of a table alone: every bucket list is empty except the given ones.
Bytes Archive(const std::vector<BucketList>& lists, std::uint32_t reserved = 0) {
    // Callers can pass a nonzero reserved word to check that the reader keeps it.
    Bytes out = U32(reserved);
    // Buckets that are not given get a two-byte zero count. If a bucket is given twice, the later
    // entry wins.
    for (std::size_t bucket = 0; bucket < kSymbolBuckets; ++bucket) {
        Bytes list = U16(0);
        for (const BucketList& given : lists) {
            if (given.bucket == bucket) {
                list = given.bytes;
            }
        }
        out.insert(out.end(), list.begin(), list.end());
    }
    return out;
}

using SymbolFields = std::tuple<std::int32_t, std::u16string, int, bool, std::int32_t>;
using TableContents = std::vector<std::pair<std::size_t, SymbolFields>>;

// The arguments follow the same field order as SymbolFields, so the two read alike in
// expectations.
CSymbol Symbol(std::int32_t value, std::u16string name, std::uint8_t attribute = 0,
               bool flag = false, std::int32_t emptyMarker = 0) {
    return CSymbol{value, std::move(name), attribute, flag, emptyMarker};
}

// Every symbol with its bucket, in bucket and list order.
TableContents Contents(const CSymbols& table) {
    TableContents out;
    for (std::size_t bucket = 0; bucket < kSymbolBuckets; ++bucket) {
        // The walk goes bucket by bucket, then in list order, so a symbol that moves to another
        // bucket or changes place makes the comparison fail.
        for (const CSymbol& s : table.m_buckets[bucket]) {
            out.emplace_back(bucket, SymbolFields{s.m_value, s.m_name, s.m_attribute, s.m_flag,
                                                  s.m_emptyMarker});
        }
    }
    return out;
}

// EXPECT rather than ASSERT, so a failed read still returns whatever the table holds and the test
// goes on, with the reader's error text attached.
CSymbols Read(const Bytes& archive) {
    CSymbols table;
    std::string error;
    EXPECT_TRUE(ReadSymbolArchive(archive.data(), archive.size(), table, error)) << error;
    return table;
}

// Reads an archive that must be refused: returns the error text after
// checking that the table given to the reader kept its contents.
std::string ReadError(const Bytes& archive) {
    // The nonzero reserved word and the symbol in bucket 5 are there so that any partial write by
    // a failing read shows up in the checks below.
    CSymbols table;
    table.m_reserved = 42;
    table.m_buckets[5].push_back(Symbol(1, u"keep"));
    const TableContents before = Contents(table);
    std::string error;
    EXPECT_FALSE(ReadSymbolArchive(archive.data(), archive.size(), table, error));
    EXPECT_EQ(Contents(table), before);
    EXPECT_EQ(table.m_reserved, 42u);
    return error;
}

// Expects the exact byte layout. The first symbol carries the full class header (FF FF, schema 1,
// name length 7, "CSymbol"), and later symbols refer to class index 1 with 01 80. Indexes are
// shared across buckets, so bucket 3 reuses that class. The value -2 appears as FE FF FF FF, and a
// true flag as 01.
TEST(SymbolArchiveWriteTest, WritesTheExactArchive) {
    CSymbols table;
    table.m_reserved = 0xDEADBEEF;                               // written as 0 all the same
    table.m_buckets[1].push_back(Symbol(5, u"A", 0, false, 3));  // marker written as 0
    table.m_buckets[3].push_back(Symbol(-2, u"AB", 0x7F, true));
    table.m_buckets[3].push_back(Symbol(0x01020304, u"BA"));

    Bytes expected = {
        0x00, 0x00, 0x00, 0x00,  // reserved word
        0x00, 0x00,              // bucket 0: empty
        0x01, 0x00,              // bucket 1: one symbol
        0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00, 'C',  'S',  'y',  'm',  'b',  'o',  'l',  0x00,
        0x00, 0x00, 0x00,        // empty marker
        0x05, 0x00, 0x00, 0x00,  // value
        0xFF, 0xFE, 0xFF, 0x01, 'A',  0x00,
        0x00,        // attribute
        0x00,        // flag
        0x00, 0x00,  // bucket 2: empty
        0x02, 0x00,  // bucket 3: two symbols
        0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x02,
        'A',  0x00, 'B',  0x00, 0x7F, 0x01, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x04, 0x03,
        0x02, 0x01, 0xFF, 0xFE, 0xFF, 0x02, 'B',  0x00, 'A',  0x00, 0x00, 0x00,
    };
    // 60 buckets at 2 zero bytes each.
    expected.resize(expected.size() + 60 * 2, 0x00);  // buckets 4 to 63: empty

    EXPECT_EQ(WriteSymbolArchive(table), expected);
}

TEST(SymbolArchiveWriteTest, EmptyTableIsReservedWordAndZeroCounts) {
    // 4 + 64 * 2 = 132 zero bytes, which fixes kSymbolBuckets at 64 for the writer.
    EXPECT_EQ(WriteSymbolArchive(CSymbols{}), Bytes(4 + 64 * 2, 0x00));
}

// Lengths below 255 take one byte. From 255 to 0xFFFD they take FF and a 16-bit length. From
// 0xFFFE they take FF FF FF and a 32-bit length. So 300 = 0x012C gives FF 2C 01, and 70000 =
// 0x11170 gives FF FF FF 70 11 01 00.
TEST(SymbolArchiveWriteTest, NameLengthTakesOneThreeOrSevenBytes) {
    struct Case {
        std::size_t length;
        Bytes lengthBytes;
    };
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    // Reserved word, count, class header, empty marker, value, UTF-16 marker.
    constexpr std::size_t kLengthOffset = 4 + 2 + 13 + 4 + 4 + 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CSymbols table;
        table.m_buckets[0].push_back(Symbol(1, std::u16string(c.length, u'n')));
        const Bytes archive = WriteSymbolArchive(table);
        // For example, length 300 gives 30 + 3 + 600 + 2 (attribute, flag) + 126 (the other 63
        // buckets) = 761 bytes.
        ASSERT_EQ(archive.size(), kLengthOffset + c.lengthBytes.size() + 2 * c.length + 2 + 63 * 2);
        EXPECT_EQ(Bytes(archive.begin() + kLengthOffset,
                        archive.begin() +
                            static_cast<std::ptrdiff_t>(kLengthOffset + c.lengthBytes.size())),
                  c.lengthBytes);
        // Each length form must also read back to the same table.
        EXPECT_EQ(Contents(Read(archive)), Contents(table));
    }
}

// FF FF in a two-byte count escapes to a 32-bit count, so 0xFFFF itself must be written as FF FF
// FF FF 00 00, while 0xFFFE still fits in two bytes. The symbols are default-constructed.
TEST(SymbolArchiveWriteTest, CountOf65535TakesTheFourByteForm) {
    CSymbols table;
    table.m_buckets[0].resize(0xFFFF);
    table.m_buckets[1].resize(0xFFFE);
    const Bytes archive = WriteSymbolArchive(table);
    EXPECT_EQ(Bytes(archive.begin() + 4, archive.begin() + 10),
              Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}));
    const CSymbols read = Read(archive);
    EXPECT_EQ(read.m_buckets[0].size(), 0xFFFFu);
    EXPECT_EQ(read.m_buckets[1].size(), 0xFFFEu);
}

// Buckets come from HashName so that Lookup can find the symbols. The cases cover extreme values,
// non-ASCII text, a surrogate pair, an empty name, a 300-unit name (three-byte length) and a
// repeated name.
TEST(SymbolArchiveRoundTripTest, KeepsBucketsOrderAndFieldsAndLookupFindsThem) {
    const CSymbol symbols[] = {
        Symbol(1, u"A", 0, false),
        Symbol(-1, u"AB", 0xFF, true),
        Symbol(std::numeric_limits<std::int32_t>::min(), u"BA", 0x80, false),
        Symbol(std::numeric_limits<std::int32_t>::max(), u"Z\u00E4hler", 3, true),
        Symbol(17, u"AB", 9, true),                   // same name as an earlier one
        Symbol(-300, u"\U0001F600 smile", 1, false),  // surrogate pair
        Symbol(0, u"", 0, false),
        Symbol(8, std::u16string(300, u'x'), 2, true),
    };
    CSymbols table;
    for (const CSymbol& s : symbols) {
        table.m_buckets[HashName(s.m_name)].push_back(s);
    }
    const CSymbols read = Read(WriteSymbolArchive(table));

    EXPECT_EQ(Contents(read), Contents(table));
    // The writer always writes the reserved word as 0, so it reads back as 0.
    EXPECT_EQ(read.m_reserved, 0u);
    std::int32_t value = 0;
    // With two symbols named "AB", Lookup returns the one earlier in list order.
    EXPECT_TRUE(read.Lookup(u"AB", value));
    EXPECT_EQ(value, -1);  // the first of the two
    EXPECT_TRUE(read.Lookup(u"BA", value));
    EXPECT_EQ(value, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(read.Lookup(u"Z\u00E4hler", value));
    EXPECT_EQ(value, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(read.Lookup(std::u16string(300, u'x'), value));
    EXPECT_EQ(value, 8);
    // Lookup is case-sensitive. A miss overwrites the earlier found value 8 with 0.
    EXPECT_FALSE(read.Lookup(u"ab", value));
    EXPECT_EQ(value, 0);
}

// The reader keeps each symbol in the bucket it was listed under and does not rehash. Lookup
// searches only the name's own bucket, so it misses such a symbol.
TEST(SymbolArchiveRoundTripTest, SymbolsOutsideTheirHashBucketStayThere) {
    CSymbols table;
    table.m_buckets[0].push_back(Symbol(5, u"A"));  // "A" hashes to 1
    const CSymbols read = Read(WriteSymbolArchive(table));
    EXPECT_EQ(Contents(read), Contents(table));
    std::int32_t value = -1;
    EXPECT_FALSE(read.Lookup(u"A", value));
    EXPECT_EQ(value, 0);
}

// A nonzero empty marker stands for the whole symbol: no value, name, attribute or flag bytes
// follow, and the next reference starts right after it. On rewrite, the writer emits full data
// with zeros and a zero marker.
TEST(SymbolArchiveReadTest, EmptySymbolReadsEmptyAndIsWrittenBackWithData) {
    const Bytes archive = Archive({{2, Cat({U16(2), kSymbolClass, U32(0x01000000),  // marker only
                                            kNextSymbol, Data(7, "B", 1, 1)})}});
    const CSymbols read = Read(archive);
    EXPECT_EQ(Contents(read),
              TableContents({{2, {0, u"", 0, false, 0x01000000}}, {2, {7, u"B", 1, true, 0}}}));

    const Bytes rewritten = WriteSymbolArchive(read);
    EXPECT_EQ(
        rewritten,
        Archive({{2, Cat({U16(2), kSymbolClass, Data(0, ""), kNextSymbol, Data(7, "B", 1, 1)})}}));
}

// The reserved word is kept on read. Bytes after the 64th list are ignored.
TEST(SymbolArchiveReadTest, ReadsTheReservedWordAndAcceptsTrailingBytes) {
    Bytes archive = Archive({{0, Cat({U16(1), kSymbolClass, Data(1, "A")})}}, 0x12345678);
    archive.push_back(0xAA);
    archive.push_back(0xBB);
    const CSymbols read = Read(archive);
    EXPECT_EQ(read.m_reserved, 0x12345678u);
    EXPECT_EQ(Contents(read), TableContents({{0, {1, u"A", 0, false, 0}}}));
}

// A two-byte reference can be 0 (null), FFFF (a new class header), a value with 0x8000 set (a new
// object of the class in the low bits), or any other value (a back reference). FF 7F escapes to a
// 32-bit form, where 0x80000000 marks a new object. Class headers and new objects take indexes 1,
// 2, 3 and so on, across all buckets.
TEST(SymbolArchiveReadTest, ReferenceForms) {
    struct Case {
        const char* label;
        std::vector<BucketList> lists;
        TableContents expected;
    };
    const SymbolFields a{1, u"A", 0, false, 0};
    const SymbolFields b{2, u"B", 0, false, 0};
    const SymbolFields c{3, u"C", 0, false, 0};
    const Case cases[] = {
        {"big index new object",
         {{1, Cat({U16(1), kSymbolClass, Data(1, "A")})},
          {2, Cat({U16(1), {0xFF, 0x7F}, U32(0x80000001), Data(2, "B")})}},
         {{1, a}, {2, b}}},
        {"second class header takes its own index",  // class 1, A 2, class 3, B 4, C 5
         {{0, Cat({U16(3),
                   kSymbolClass,
                   Data(1, "A"),
                   kSymbolClass,
                   Data(2, "B"),
                   {0x03, 0x80},
                   Data(3, "C")})}},
         {{0, a}, {0, b}, {0, c}}},
        {"null entries are skipped",
         {{4, Cat({U16(4), U16(0), kSymbolClass, Data(1, "A"), U16(0), {0xFF, 0x7F}, U32(0)})}},
         {{4, a}}},
        {"four-byte count",
         {{9, Cat({{0xFF, 0xFF}, U32(1), kSymbolClass, Data(1, "A")})}},
         {{9, a}}},
    };
    for (const Case& form : cases) {
        SCOPED_TRACE(form.label);
        // Each case leaves every other bucket empty.
        EXPECT_EQ(Contents(Read(Archive(form.lists))), form.expected);
    }
}

// FF FE FF marks a UTF-16 name, whose length is counted in 16-bit units in the one-, three- or
// seven-byte form. Without the mark, the name is 8-bit: valid UTF-8 is decoded, and any other byte
// is taken as Latin-1.
TEST(SymbolArchiveReadTest, NameForms) {
    struct Case {
        const char* label;
        Bytes name;
        std::u16string expected;
    };
    const Case cases[] = {
        {"UTF-16", {0xFF, 0xFE, 0xFF, 0x02, 'A', 0x00, 'B', 0x00}, u"AB"},
        {"UTF-16 empty", {0xFF, 0xFE, 0xFF, 0x00}, u""},
        {"UTF-16 three-byte length", {0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00, 'x', 0, 'y', 0}, u"xy"},
        {"UTF-16 seven-byte length", Cat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}, U32(1), {'z', 0}}),
         u"z"},
        {"UTF-16 lone surrogate kept", {0xFF, 0xFE, 0xFF, 0x01, 0x3D, 0xD8}, u"\xD83D"},
        {"8-bit", {0x02, 'A', 'B'}, u"AB"},
        {"8-bit empty", {0x00}, u""},
        {"8-bit multibyte character", {0x02, 0xC3, 0xA4}, u"\u00E4"},
        {"8-bit byte that is no UTF-8 is read as Latin-1", {0x01, 0x80}, u"\u0080"},
        {"8-bit three-byte length", {0xFF, 0x03, 0x00, 'a', 'b', 'c'}, u"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each name sits between marker 0 with value 9, and attribute 5 with flag 1.
        const Bytes symbol = Cat({kSymbolClass, U32(0), U32(9), c.name, {0x05, 0x01}});
        EXPECT_EQ(Contents(Read(Archive({{0, Cat({U16(1), symbol})}}))),
                  TableContents({{0, {9, c.expected, 5, true, 0}}}));
    }
}

TEST(SymbolArchiveReadTest, AnyNonZeroFlagByteReadsTrue) {
    Bytes symbol = Cat({kSymbolClass, Data(1, "A")});
    // The flag is the last byte of Data.
    symbol.back() = 0x80;
    EXPECT_EQ(Contents(Read(Archive({{0, Cat({U16(1), symbol})}}))),
              TableContents({{0, {1, u"A", 0, true, 0}}}));
}

// Each case must be refused with exactly the text given. For the two count cases, the count is
// checked against the bytes left before any entry is read. Bucket 0's count leaves 132 - 6 = 126
// bytes. Bucket 63's count is the last thing in a 136-byte archive, leaving 0.
TEST(SymbolArchiveReadTest, RefusesBrokenArchives) {
    struct Case {
        const char* label;
        Bytes archive;
        std::string error;
    };
    // The class takes index 1 and the symbol index 2. So a later 2 repeats the symbol, 1 names the
    // class, and 3 is not yet assigned.
    const Bytes firstSymbol = Cat({kSymbolClass, Data(1, "A")});  // class 1, A 2
    const Case cases[] = {
        {"empty", {}, "Symbol archive ends early"},
        {"reserved word only", U32(0), "Symbol archive ends early"},
        {"table class instead of symbol",
         Archive({{0, Cat({U16(1),
                           {0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00},
                           Ascii("CSymbols"),
                           Data(1, "A")})}}),
         "Symbol archive names class \"CSymbols\" instead of CSymbol"},
        {"other class of the same length",
         Archive({{0, Cat({U16(1),
                           {0xFF, 0xFF, 0x01, 0x00, 0x07, 0x00},
                           Ascii("CObject"),
                           Data(1, "A")})}}),
         "Symbol archive names class \"CObject\" instead of CSymbol"},
        {"schema 2",
         Archive({{0, Cat({U16(1),
                           {0xFF, 0xFF, 0x02, 0x00, 0x07, 0x00},
                           Ascii("CSymbol"),
                           Data(1, "A")})}}),
         "Unsupported schema 2 for class CSymbol"},
        {"schema 0",
         Archive({{0, Cat({U16(1),
                           {0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00},
                           Ascii("CSymbol"),
                           Data(1, "A")})}}),
         "Unsupported schema 0 for class CSymbol"},
        {"symbol listed twice",
         Archive({{1, Cat({U16(1), firstSymbol})}, {7, Cat({U16(1), U16(2)})}}),
         "Symbol archive lists object 2 twice"},
        {"symbol listed twice in its own bucket",
         Archive({{0, Cat({U16(2), firstSymbol, U16(2)})}}), "Symbol archive lists object 2 twice"},
        {"big index back reference",
         Archive({{0, Cat({U16(2), firstSymbol, {0xFF, 0x7F}, U32(2)})}}),
         "Symbol archive lists object 2 twice"},
        {"back reference before any object", Archive({{0, Cat({U16(1), U16(1)})}}),
         "Symbol archive refers to an unknown object index 1"},
        {"back reference ahead", Archive({{0, Cat({U16(2), firstSymbol, U16(3)})}}),
         "Symbol archive refers to an unknown object index 3"},
        {"big back reference ahead",
         Archive({{0, Cat({U16(2), firstSymbol, {0xFF, 0x7F}, U32(0x10000)})}}),
         "Symbol archive refers to an unknown object index 65536"},
        {"back reference to the class", Archive({{0, Cat({U16(2), firstSymbol, U16(1)})}}),
         "Symbol archive refers to class index 1 where an object is expected"},
        {"new object of an object",
         Archive({{0, Cat({U16(2), firstSymbol, {0x02, 0x80}, Data(2, "B")})}}),
         "Symbol archive refers to object index 2 where a class is expected"},
        {"big new object of an object",
         Archive({{0, Cat({U16(2), firstSymbol, {0xFF, 0x7F}, U32(0x80000002), Data(2, "B")})}}),
         "Symbol archive refers to object index 2 where a class is expected"},
        {"new object before any class", Archive({{0, Cat({U16(1), kNextSymbol, Data(1, "A")})}}),
         "Symbol archive refers to an unknown class index 1"},
        {"new object of class index 0", Archive({{0, Cat({U16(1), {0x00, 0x80}, Data(1, "A")})}}),
         "Symbol archive refers to an unknown class index 0"},
        {"two-byte count beyond the archive", Archive({{0, U16(0xFFFE)}}),
         "Symbol archive bucket 0 claims 65534 symbols but only 126 bytes remain"},
        {"four-byte count beyond the archive",
         Archive({{63, Cat({{0xFF, 0xFF}, U32(0xFFFFFFFF)})}}),
         "Symbol archive bucket 63 claims 4294967295 symbols but only 0 bytes remain"},
        {"UTF-16 name length beyond the archive",
         Archive({{0, Cat({U16(1),
                           kSymbolClass,
                           U32(0),
                           U32(1),
                           {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF},
                           U32(0x7FFFFFFF)})}}),
         "Symbol archive ends early"},
        {"8-bit name length beyond the archive",
         Archive(
             {{0,
               Cat({U16(1), kSymbolClass, U32(0), U32(1), {0xFF, 0xFF, 0xFF}, U32(0xFFFFFFFF)})}}),
         "Symbol archive ends early"},
        {"class name beyond the archive",
         Archive({{0, Cat({U16(1), {0xFF, 0xFF, 0x01, 0x00, 0xFF, 0xFF}})}}),
         "Symbol archive ends early"},
    };
    // Through ReadError, each case also checks that the prior table survives the refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ReadError(c.archive), c.error);
    }
}

// The archive holds four symbols: A, an empty symbol (marker 1 after kNextSymbol), AB with a null
// entry after it, and a 300-unit UTF-16 name under a four-byte count in the last bucket. Its final
// byte belongs to bucket 63.
TEST(SymbolArchiveReadTest, EveryTruncationFailsCleanly) {
    const Bytes archive = Archive({
        {1, Cat({U16(2), kSymbolClass, Data(1, "A", 4, 1), kNextSymbol, U32(1)})},
        {3, Cat({U16(2), kNextSymbol, Data(-5, "AB"), U16(0)})},
        {63, Cat({{0xFF, 0xFF},
                  U32(1),
                  kNextSymbol,
                  U32(0),
                  U32(7),
                  {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01},
                  Bytes(600, 'w'),
                  {0x00, 0x00}})},
    });
    ASSERT_EQ(Contents(Read(archive)).size(), 4u);
    // Every proper prefix, the empty one included, must be refused with some error text and leave
    // the table as it was.
    for (std::size_t length = 0; length < archive.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes prefix(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(ReadError(prefix).empty());
    }
}

}  // namespace
}  // namespace tarvik
