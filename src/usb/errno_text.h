#pragma once

#include <string>
#include <system_error>

namespace tarvik {

// A C library error number with its message, as traces show it:
// "5 (Input/output error)".
inline std::string ErrnoText(int errorNumber) {
    return std::to_string(errorNumber) + " (" + std::generic_category().message(errorNumber) + ")";
}

}  // namespace tarvik
