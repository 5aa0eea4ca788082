#pragma once

#include <cstdint>
#include <string>

namespace tarvik {

// A count as people read it: thousands grouped with commas ("20,000").
std::string CountText(std::uint64_t count);

}  // namespace tarvik
