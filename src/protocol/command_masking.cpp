/*
 * Hides the password of a PS command before its text is shown or traced.
 */
#include "protocol/command_masking.h"

#include "protocol/command_table.h"
#include "protocol/message_id.h"
#include "protocol/response_formatter.h"

namespace tarvik {
namespace {

constexpr std::string_view kSeparators = " ,\t\r\n";

}  // namespace

std::string MaskCommandSecrets(std::string_view commandText) {
    const std::size_t start = commandText.find_first_not_of(kSeparators);
    // Text made only of separators has no command name and comes back as it was.
    if (start == std::string_view::npos) {
        return std::string(commandText);
    }
    const std::size_t end = commandText.find_first_of(kSeparators, start);
    // With no separator after the name, end is npos and the name runs to the text's end.
    const std::string_view name = commandText.substr(start, end - start);
    // For "  ps abc123" the result is "  ps " plus the mask, leading separators kept.
    if (LookupCommand(name) != EMessageId::PS) {
        return std::string(commandText);
    }
    // The length of the password is not shown either.
    return std::string(commandText.substr(0, end)) + " " + kSecretMask;
}

}  // namespace tarvik
