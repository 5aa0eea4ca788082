#pragma once

#include <string>
#include <string_view>

namespace tarvik {

// A command text as it may be shown or traced: the password of a "PS" command
// is replaced by asterisks, every other command is returned unchanged.
std::string MaskCommandSecrets(std::string_view commandText);

}  // namespace tarvik
