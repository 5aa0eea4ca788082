#pragma once

#include <string>

namespace tarvik {

struct CEventsReadout;

// What the readout progress window says: the events read so far, of the
// total the device's counters reported at the last counters read
// ("Reading events: 4,200 of 20,000"), and why there is no "of" when that
// total cannot be the goal.
std::string ReadoutProgressText(const CEventsReadout& readout);

}  // namespace tarvik
