#include "protocol/command_table.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tarvik {

// Row order matters: "TR" and "RF" occur twice, and lookups take the first row.
const std::array<CommandEntry, kCommandCount> kCommandTable = {{
    {"RS", 0},   {"PR", 1},   {"PW", 2},   {"CR", 3},   {"MR", 4},   {"MW", 5},   {"ES", 6},
    {"FE", 7},   {"SC", 8},   {"RR", 9},   {"RW", 10},  {"GG", 11},  {"GS", 12},  {"GC", 13},

    {"NO", 16},  {"VR", 17},  {"SR", 18},  {"SW", 19},  {"DR", 20},  {"DW", 21},  {"TR", 22},
    {"TW", 23},  {"AR", 24},  {"BR", 25},  {"RP", 26},  {"GV", 27},

    {"CT", 48},  {"CV", 49},  {"RT", 50},  {"RV", 51},  {"ST", 52},  {"AT", 53},  {"TA", 54},
    {"TR", 55},  {"R0", 56},  {"RX", 57},  {"RY", 58},  {"RZ", 59},  {"RC", 60},  {"RM", 61},
    {"RG", 62},  {"XR", 63},  {"XW", 64},  {"RF", 65},  {"SG", 66},  {"GL", 67},  {"SL", 68},
    {"DT", 69},  {"GB", 70},  {"CX", 71},  {"CY", 72},  {"CZ", 73},  {"X1", 74},  {"X0", 75},
    {"T1", 76},  {"T0", 77},  {"MT", 80},  {"DS", 81},

    {"WC", 96},  {"WG", 97},  {"WE", 98},  {"WR", 99},  {"WA", 100}, {"WT", 101}, {"WP", 102},
    {"WH", 103}, {"TS", 104}, {"TG", 105}, {"BS", 106}, {"WL", 107}, {"PG", 108}, {"PS", 109},

    {"RF", 160}, {"RO", 161}, {"RU", 162}, {"NR", 163}, {"NW", 164},

    {"UC", 232}, {"US", 233}, {"UD", 234}, {"UE", 235}, {"UA", 236},

    {"SE", 224}, {"SD", 225}, {"SS", 226}, {"SO", 227}, {"SB", 228},

    {"ML", 245}, {"CC", 246}, {"TP", 247}, {"CD", 248}, {"TE", 249}, {"TD", 250}, {"SP", 251},
    {"MO", 252}, {"TO", 253}, {"DO", 254}, {"EE", 255},
}};

std::optional<std::uint8_t> LookupCommand(std::string_view token) {
    if (token.size() > 2) {
        return std::nullopt;
    }
    std::string upper(token);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto row = std::find_if(kCommandTable.begin(), kCommandTable.end(),
                                  [&](const CommandEntry& entry) { return entry.name == upper; });
    if (row == kCommandTable.end()) {
        return std::nullopt;
    }
    return row->id;
}

const CommandEntry* FindCommandById(std::uint8_t id) {
    const auto row = std::find_if(kCommandTable.begin(), kCommandTable.end(),
                                  [&](const CommandEntry& entry) { return entry.id == id; });
    return row == kCommandTable.end() ? nullptr : &*row;
}

}  // namespace tarvik
