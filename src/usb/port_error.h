#pragma once

#include <cstdint>

namespace tarvik {

// What the user is told when a frame could not be sent, by SendBytes error code.
inline const char* PortErrorText(std::uint32_t error) {
    switch (error) {
        case 1:
            return "USB Port not open";
        case 2:
            return "Report Size exceeded";
        default:
            return "Unknown USB port error";
    }
}

}  // namespace tarvik
