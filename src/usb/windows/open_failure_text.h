#pragma once

#include <cstdint>
#include <string>

namespace tarvik {

// The text for the user when opening the HID interface `path` failed with the
// Win32 error `error`, whose own wording is `systemText`: the cause and,
// where known, the fix.
std::string OpenFailureText(const std::string& path, std::uint32_t error,
                            const std::string& systemText);

}  // namespace tarvik
