#include "device/readout_progress.h"

#include "device/count_text.h"
#include "device/events_readout.h"
#include "device/field_view.h"

namespace tarvik {

std::string ReadoutProgressText(const CEventsReadout& readout) {
    const std::uint32_t read = readout.m_eventsReadCount;
    const std::uint32_t counted = readout.m_fields.m_counterValues[kTotalCounter];
    const std::string text = "Reading events: " + CountText(read);
    // Events recorded since the counters were read, or counters the device
    // cleared while keeping its events.
    if (read > counted) {
        return text + " so far (the counters reported " + CountText(counted) + ")";
    }
    return text + " of " + CountText(counted);
}

}  // namespace tarvik
