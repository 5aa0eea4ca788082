#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// Room for the longest message frame (41 bytes) and a little slack that the
// response formatter may read for frames shorter than a layout expects.
constexpr std::size_t kFrameBytes = 44;

// The bytes of one message frame, as the command parser fills it and the
// transport sends it.
using CFrameBuffer = std::array<std::uint8_t, kFrameBytes>;

}  // namespace tarvik
