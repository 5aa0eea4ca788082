#pragma once

#include <ctime>

namespace tarvik {

// The computer's local date and time, for file names and readout headers.
class CLocalClock {
public:
    virtual ~CLocalClock() = default;
    virtual std::tm LocalTime() = 0;
};

}  // namespace tarvik
