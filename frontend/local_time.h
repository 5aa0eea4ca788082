#pragma once

#include <ctime>

namespace tarvik::frontend {

// The local time now, broken down.
std::tm LocalTimeNow();

}  // namespace tarvik::frontend
