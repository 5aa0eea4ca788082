#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "command_plan.h"

namespace tarvik::cli {

// Each device command's own arguments: Define adds them to its subcommand,
// Check turns what was typed into the plan, false with a text for the user.
struct CommandArguments {
    void (*define)(CLI::App& command, CommandPlan& plan);
    bool (*check)(const CLI::App& command, CommandPlan& plan, std::string& error);
};

extern const CommandArguments kNoArguments;
extern const CommandArguments kClockArguments;
extern const CommandArguments kFeatureArguments;
extern const CommandArguments kPasswordArguments;
extern const CommandArguments kReadoutArguments;
extern const CommandArguments kModifyArguments;
extern const CommandArguments kUpdateArguments;
extern const CommandArguments kSendArguments;
extern const CommandArguments kSaveTemplateArguments;
extern const CommandArguments kTemplateArguments;
extern const CommandArguments kApplyTemplateArguments;
extern const CommandArguments kSnapshotArguments;

// A whole number of digits only that fits 32 bits; none for anything else.
std::optional<std::uint32_t> ParseUnsigned(const std::string& text);

}  // namespace tarvik::cli
