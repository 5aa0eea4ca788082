#include "protocol/command_table.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvik {
namespace {

TEST(CommandTable, NamesAreUniqueExceptTheTwoKnownRepeats) {
    std::multiset<std::string_view> names;
    std::set<int> ids;
    for (const CommandEntry& entry : kCommandTable) {
        names.insert(entry.name);
        EXPECT_TRUE(ids.insert(entry.id).second) << "id " << int(entry.id) << " twice";
    }
    for (const CommandEntry& entry : kCommandTable) {
        const std::size_t expected = entry.name == "TR" || entry.name == "RF" ? 2 : 1;
        EXPECT_EQ(names.count(entry.name), expected) << entry.name;
    }
}

TEST(CommandTable, LookupByName) {
    struct Case {
        std::string_view token;
        std::optional<std::uint8_t> id;
    };
    const Case cases[] = {
        {"SR", 18},         {"sr", 18},           {"Pr", 1},
        {"TR", 22},         {"RF", 65},           {"EE", 255},
        {"UA", 236},        {"R0", 56},           {"SRX", std::nullopt},
        {"", std::nullopt}, {"ZZ", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupCommand(c.token), c.id) << c.token;
    }
}

TEST(CommandTable, LookupById) {
    EXPECT_EQ(FindCommandById(55)->name, "TR");
    EXPECT_EQ(FindCommandById(160)->name, "RF");
    EXPECT_EQ(FindCommandById(0)->name, "RS");
    EXPECT_EQ(FindCommandById(14), nullptr);
    EXPECT_EQ(FindCommandById(200), nullptr);
}

}  // namespace
}  // namespace tarvik
