/*
 * Tests HashName and CSymbols::Lookup. The cases show the bucket as the sum of the UTF-8 bytes of
 * a name, capped at its first 510 bytes, modulo 64. Lookup searches only the name's bucket,
 * compares names exactly, returns the first match in list order, and writes 0 to the output on a
 * miss. LookupTest adds symbols under the bucket HashName gives, as a writer would.
 */
#include "protocol/symbol_table.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/text_encoding.h"

namespace tarvik {
namespace {

struct HashCase {
    std::u16string name;
    std::size_t bucket;
};

TEST(HashNameTest, SumsEightBitCodesModulo64) {
    const HashCase cases[] = {
        {u"", 0},        {u"A", 1},  {u"AB", 3},  // 65 + 66 = 131
        {u"BA", 3},      {u"a", 33},              // 97: case changes the bucket
        {u"\u00E4", 39},                          // C3 A4 in UTF-8: 195 + 164 = 359
    };
    for (const HashCase& c : cases) {
        EXPECT_EQ(HashName(c.name), c.bucket) << Utf16ToUtf8(c.name);
    }
}

TEST(HashNameTest, CountsOnlyTheFirst510Bytes) {
    // 510 * 65 = 33150 = 62 mod 64, however long the name is.
    EXPECT_EQ(HashName(std::u16string(600, u'A')), 62u);
    // 100000 characters still count as only the first 510 bytes.
    EXPECT_EQ(HashName(std::u16string(100000, u'A')), 62u);
    // The cut falls inside the two bytes of the last character: 509 * 65 + 0xC3 = 33280 = 0 mod 64.
    EXPECT_EQ(HashName(std::u16string(509, u'A') + u"\u00E4"), 0u);
}

class LookupTest : public ::testing::Test {
protected:
    void Add(const std::u16string& name, std::int32_t value) {
        m_table.m_buckets[HashName(name)].push_back(CSymbol{value, name, 0, false, 0});
    }

    // The value starts at -99, so a miss that writes 0 can be seen.
    std::int32_t Found(const std::u16string& name, bool expectFound) {
        std::int32_t value = -99;
        EXPECT_EQ(m_table.Lookup(name, value), expectFound);
        return value;
    }

    CSymbols m_table;
};

TEST_F(LookupTest, EmptyTableFindsNothingAndWritesZero) {
    EXPECT_EQ(Found(u"A", false), 0);
    EXPECT_EQ(Found(u"", false), 0);
}

TEST_F(LookupTest, NamesSharingABucketAreEachFound) {
    Add(u"AB", 10);
    Add(u"BA", 20);
    ASSERT_EQ(m_table.m_buckets[3].size(), 2u);
    EXPECT_EQ(Found(u"AB", true), 10);
    EXPECT_EQ(Found(u"BA", true), 20);
    EXPECT_EQ(Found(u"C", false), 0);  // 67 = bucket 3 as well, but no such name
}

TEST_F(LookupTest, CaseMakesDifferentSymbols) {
    Add(u"Port", 1);
    Add(u"PORT", 2);
    EXPECT_EQ(Found(u"Port", true), 1);
    EXPECT_EQ(Found(u"PORT", true), 2);
    // Names must match exactly; "port" differs in case from both entries.
    EXPECT_EQ(Found(u"port", false), 0);
}

TEST_F(LookupTest, FirstOfTwoSameNamedSymbolsWins) {
    Add(u"X", 1);
    Add(u"X", 2);
    // Both entries share a bucket, and the one added first is returned.
    EXPECT_EQ(Found(u"X", true), 1);
}

TEST_F(LookupTest, LooksOnlyInTheNamesBucket) {
    m_table.m_buckets[0].push_back(CSymbol{5, u"A", 0, false, 0});  // "A" hashes to 1
    EXPECT_EQ(Found(u"A", false), 0);
}

TEST_F(LookupTest, FindsNamesLongerThanTheHashedPart) {
    const std::u16string longName(600, u'Q');
    Add(longName, 7);
    EXPECT_EQ(Found(longName, true), 7);
    // One more 'Q' adds bytes past the 510-byte cut, so the bucket stays the same while the names
    // differ.
    EXPECT_EQ(Found(longName + u"Q", false), 0);  // same bucket, different name
}

}  // namespace
}  // namespace tarvik
