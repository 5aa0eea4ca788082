#include "device/clock_text.h"

#include <cstdio>

namespace tarvik {

std::string ClockText(const CDeviceClock& clock) {
    // Room for every value the fields can hold, not only a valid time.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02u:%02u", clock.year, clock.month,
                  clock.day, clock.hour, clock.minute, clock.second);
    return text;
}

}  // namespace tarvik
