/*
 * Maps the protocol's two-character command names to message ids and back, using one fixed table
 * of 98 rows. LookupCommand serves text commands and FindCommandById serves ids taken from frames.
 * Both scan linearly from the first row, so where a name such as "TR" or "RF" appears twice, row
 * order decides which row a name lookup returns.
 */
#include "protocol/command_table.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tarvik {

namespace {
using M = EMessageId;
}  // namespace

// Row order matters: "TR" and "RF" occur twice, and lookups take the first row.
// clang-format off
const std::array<CommandEntry, kCommandCount> kCommandTable = {{
    {"RS", M::RS}, {"PR", M::PR}, {"PW", M::PW}, {"CR", M::CR}, {"MR", M::MR}, {"MW", M::MW},
    {"ES", M::ES}, {"FE", M::FE}, {"SC", M::SC}, {"RR", M::RR}, {"RW", M::RW}, {"GG", M::GG},
    {"GS", M::GS}, {"GC", M::GC},

    {"NO", M::NO}, {"VR", M::VR}, {"SR", M::SR}, {"SW", M::SW}, {"DR", M::DR}, {"DW", M::DW},
    {"TR", M::TR}, {"TW", M::TW}, {"AR", M::AR}, {"BR", M::BR}, {"RP", M::RP}, {"GV", M::GV},

    {"CT", M::CT}, {"CV", M::CV}, {"RT", M::RT}, {"RV", M::RV}, {"ST", M::ST}, {"AT", M::AT},
    {"TA", M::TA}, {"TR", M::TRReceived}, {"R0", M::R0}, {"RX", M::RX}, {"RY", M::RY},
    {"RZ", M::RZ}, {"RC", M::RC}, {"RM", M::RM}, {"RG", M::RG}, {"XR", M::XR}, {"XW", M::XW},
    {"RF", M::RF}, {"SG", M::SG}, {"GL", M::GL}, {"SL", M::SL}, {"DT", M::DT}, {"GB", M::GB},
    {"CX", M::CX}, {"CY", M::CY}, {"CZ", M::CZ}, {"X1", M::X1}, {"X0", M::X0}, {"T1", M::T1},
    {"T0", M::T0}, {"MT", M::MT}, {"DS", M::DS},

    {"WC", M::WC}, {"WG", M::WG}, {"WE", M::WE}, {"WR", M::WR}, {"WA", M::WA}, {"WT", M::WT},
    {"WP", M::WP}, {"WH", M::WH}, {"TS", M::TS}, {"TG", M::TG}, {"BS", M::BS}, {"WL", M::WL},
    {"PG", M::PG}, {"PS", M::PS},

    {"RF", M::RFReceived}, {"RO", M::RO}, {"RU", M::RU}, {"NR", M::NR}, {"NW", M::NW},

    {"UC", M::UC}, {"US", M::US}, {"UD", M::UD}, {"UE", M::UE}, {"UA", M::UA},

    {"SE", M::SE}, {"SD", M::SD}, {"SS", M::SS}, {"SO", M::SO}, {"SB", M::SB},

    {"ML", M::ML}, {"CC", M::CC}, {"TP", M::TP}, {"CD", M::CD}, {"TE", M::TE}, {"TD", M::TD},
    {"SP", M::SP}, {"MO", M::MO}, {"TO", M::TO}, {"DO", M::DO}, {"EE", M::EE},
}};
// clang-format on

std::optional<EMessageId> LookupCommand(std::string_view token) {
    // Longer tokens are refused before any copy is made. A shorter token, such as "R" or an empty
    // one, passes this check but matches no row, since every name in the table has two characters.
    if (token.size() > 2) {
        return std::nullopt;
    }
    // The token is copied so it can be upper-cased without touching the caller's view. Converting
    // through unsigned char keeps std::toupper defined for bytes above 127. For example, "tr"
    // becomes "TR" and yields M::TR, not M::TRReceived, because that row comes first.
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

// Each row's id is compared through IdByte against the raw frame byte. The returned pointer points
// into the static table and stays valid for the life of the program.
const CommandEntry* FindCommandById(std::uint8_t id) {
    const auto row =
        std::find_if(kCommandTable.begin(), kCommandTable.end(),
                     [&](const CommandEntry& entry) { return IdByte(entry.id) == id; });
    return row == kCommandTable.end() ? nullptr : &*row;
}

}  // namespace tarvik
