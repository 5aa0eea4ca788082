/*
 * Checks the static command table that pairs two-letter message names with message id bytes, and
 * the two lookups built on it: LookupCommand by name and FindCommandById by id byte. Ids are
 * unique, but TR and RF each sit on two rows with different ids. Name lookup resolves such a name
 * to its first row, while id lookup finds every row. The tests read kCommandTable directly, so any
 * change to its rows or their order must be mirrored in the documented list below.
 */
#include "protocol/command_table.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace tarvik {
namespace {

TEST(CommandTable, NamesAreUniqueExceptTheTwoKnownRepeats) {
    std::multiset<std::string_view> names;
    std::set<int> ids;
    for (const CommandEntry& entry : kCommandTable) {
        names.insert(entry.name);
        // A set insert reports false in .second when the key is already present, so this fails
        // exactly when an id byte occurs on two rows; ids stay unique even where names repeat.
        EXPECT_TRUE(ids.insert(IdByte(entry.id)).second)
            << "id " << int(IdByte(entry.id)) << " twice";
    }
    for (const CommandEntry& entry : kCommandTable) {
        // Only TR (ids 22 and 55) and RF (ids 65 and 160) may occur twice, and every other name
        // exactly once, so a new repeated name must be added here.
        const std::size_t expected = entry.name == "TR" || entry.name == "RF" ? 2 : 1;
        EXPECT_EQ(names.count(entry.name), expected) << entry.name;
    }
}

TEST(CommandTable, LookupByName) {
    struct Case {
        std::string_view token;
        std::optional<EMessageId> id;
    };
    // Case is ignored ("sr", "Pr"), a three-character token such as "SRX" and the empty token find
    // nothing, and the repeated TR and RF each resolve to a single id.
    const Case cases[] = {
        {"SR", EMessageId::SR}, {"sr", EMessageId::SR}, {"Pr", EMessageId::PR},
        {"TR", EMessageId::TR}, {"RF", EMessageId::RF}, {"EE", EMessageId::EE},
        {"UA", EMessageId::UA}, {"R0", EMessageId::R0}, {"SRX", std::nullopt},
        {"", std::nullopt},     {"ZZ", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupCommand(c.token), c.id) << c.token;
    }
}

// The opcode table as the protocol documents it, row by row: each message id
// has its name in the enum and its row in the table, and both lookups agree.
TEST(CommandTable, EveryMessageIdHasItsRow) {
    using M = EMessageId;
    const struct {
        EMessageId id;
        std::string_view name;
        int number;
    } documented[] = {
        {M::RS, "RS", 0},           {M::PR, "PR", 1},   {M::PW, "PW", 2},
        {M::CR, "CR", 3},           {M::MR, "MR", 4},   {M::MW, "MW", 5},
        {M::ES, "ES", 6},           {M::FE, "FE", 7},   {M::SC, "SC", 8},
        {M::RR, "RR", 9},           {M::RW, "RW", 10},  {M::GG, "GG", 11},
        {M::GS, "GS", 12},          {M::GC, "GC", 13},  {M::NO, "NO", 16},
        {M::VR, "VR", 17},          {M::SR, "SR", 18},  {M::SW, "SW", 19},
        {M::DR, "DR", 20},          {M::DW, "DW", 21},  {M::TR, "TR", 22},
        {M::TW, "TW", 23},          {M::AR, "AR", 24},  {M::BR, "BR", 25},
        {M::RP, "RP", 26},          {M::GV, "GV", 27},  {M::CT, "CT", 48},
        {M::CV, "CV", 49},          {M::RT, "RT", 50},  {M::RV, "RV", 51},
        {M::ST, "ST", 52},          {M::AT, "AT", 53},  {M::TA, "TA", 54},
        {M::TRReceived, "TR", 55},  {M::R0, "R0", 56},  {M::RX, "RX", 57},
        {M::RY, "RY", 58},          {M::RZ, "RZ", 59},  {M::RC, "RC", 60},
        {M::RM, "RM", 61},          {M::RG, "RG", 62},  {M::XR, "XR", 63},
        {M::XW, "XW", 64},          {M::RF, "RF", 65},  {M::SG, "SG", 66},
        {M::GL, "GL", 67},          {M::SL, "SL", 68},  {M::DT, "DT", 69},
        {M::GB, "GB", 70},          {M::CX, "CX", 71},  {M::CY, "CY", 72},
        {M::CZ, "CZ", 73},          {M::X1, "X1", 74},  {M::X0, "X0", 75},
        {M::T1, "T1", 76},          {M::T0, "T0", 77},  {M::MT, "MT", 80},
        {M::DS, "DS", 81},          {M::WC, "WC", 96},  {M::WG, "WG", 97},
        {M::WE, "WE", 98},          {M::WR, "WR", 99},  {M::WA, "WA", 100},
        {M::WT, "WT", 101},         {M::WP, "WP", 102}, {M::WH, "WH", 103},
        {M::TS, "TS", 104},         {M::TG, "TG", 105}, {M::BS, "BS", 106},
        {M::WL, "WL", 107},         {M::PG, "PG", 108}, {M::PS, "PS", 109},
        {M::RFReceived, "RF", 160}, {M::RO, "RO", 161}, {M::RU, "RU", 162},
        {M::NR, "NR", 163},         {M::NW, "NW", 164}, {M::UC, "UC", 232},
        {M::US, "US", 233},         {M::UD, "UD", 234}, {M::UE, "UE", 235},
        {M::UA, "UA", 236},         {M::SE, "SE", 224}, {M::SD, "SD", 225},
        {M::SS, "SS", 226},         {M::SO, "SO", 227}, {M::SB, "SB", 228},
        {M::ML, "ML", 245},         {M::CC, "CC", 246}, {M::TP, "TP", 247},
        {M::CD, "CD", 248},         {M::TE, "TE", 249}, {M::TD, "TD", 250},
        {M::SP, "SP", 251},         {M::MO, "MO", 252}, {M::TO, "TO", 253},
        {M::DO, "DO", 254},         {M::EE, "EE", 255},
    };
    // ASSERT rather than EXPECT: the loop indexes documented[row] by table row, so a size mismatch
    // would read past the end of the list.
    ASSERT_EQ(std::size(documented), kCommandTable.size());
    std::set<std::string_view> earlierNames;
    for (std::size_t row = 0; row < kCommandTable.size(); ++row) {
        const auto& expected = documented[row];
        SCOPED_TRACE(expected.number);
        // The enum's numeric value must equal the documented opcode, e.g. TRReceived is 55 and
        // RFReceived is 160.
        EXPECT_EQ(IdByte(expected.id), expected.number);
        EXPECT_EQ(kCommandTable[row].id, expected.id);
        EXPECT_EQ(kCommandTable[row].name, expected.name);
        // ASSERT first, because FindCommandById returns nullptr for an id with no row and the next
        // line dereferences the result.
        ASSERT_NE(FindCommandById(IdByte(expected.id)), nullptr);
        EXPECT_EQ(FindCommandById(IdByte(expected.id))->name, expected.name);
        // A repeated name is found at its first row only.
        if (earlierNames.insert(expected.name).second) {
            EXPECT_EQ(LookupCommand(expected.name), expected.id);
        } else {
            // For the second TR row, LookupCommand("TR") yields TR (22), not TRReceived (55), so
            // the two must differ.
            EXPECT_NE(LookupCommand(expected.name), expected.id);
        }
    }
}

// 14 falls in the gap between 13 and 16, and 200 in the gap between 164 and 224, so neither has a
// row.
TEST(CommandTable, LookupById) {
    EXPECT_EQ(FindCommandById(55)->name, "TR");
    EXPECT_EQ(FindCommandById(160)->name, "RF");
    EXPECT_EQ(FindCommandById(0)->name, "RS");
    EXPECT_EQ(FindCommandById(14), nullptr);
    EXPECT_EQ(FindCommandById(200), nullptr);
}

}  // namespace
}  // namespace tarvik
