#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/message_id.h"

namespace tarvik {

// One opcode of the protocol: the command name used in text commands and the
// message id carried in frames.
struct CommandEntry {
    std::string_view name;
    EMessageId id;
};

constexpr std::size_t kCommandCount = 98;
extern const std::array<CommandEntry, kCommandCount> kCommandTable;

// Message id of a command name: tokens of more than two characters are not
// found; the name is compared upper-cased and the first matching row wins.
std::optional<EMessageId> LookupCommand(std::string_view token);

// The first row that carries the message id (any byte a frame may carry), or null.
const CommandEntry* FindCommandById(std::uint8_t id);

}  // namespace tarvik
