#include "device/counters.h"

#include <array>
#include <numeric>

#include "device/device_fields.h"
#include "engine/answer_id.h"
#include "engine/step_context.h"
#include "protocol/device_answers.h"

namespace tarvik {
namespace {

// The text twin of each entry of m_counterValues.
constexpr std::array<std::string CDeviceFields::*, 9> kCounterTexts = {
    &CDeviceFields::m_countBeacons, &CDeviceFields::m_countRadar,  &CDeviceFields::m_countInfrared,
    &CDeviceFields::m_countSensor,  &CDeviceFields::m_countKey,    &CDeviceFields::m_countCover,
    &CDeviceFields::m_countDummy,   &CDeviceFields::m_countOthers, &CDeviceFields::m_countTotal,
};

void StoreCounter(CDeviceFields& fields, std::size_t index, std::uint32_t value) {
    fields.m_counterValues[index] = value;
    // Counters are unsigned: 4294967295 is a count, not -1.
    fields.*kCounterTexts[index] = std::to_string(value);
}

void StoreFourCounters(CDeviceFields& fields, const CTstMsg& message, std::size_t first) {
    const CFourCounters counters = ReadFourCounters(message);
    for (std::size_t k = 0; k < counters.size(); ++k) {
        StoreCounter(fields, first + k, counters[k]);
    }
}

}  // namespace

// The counters gate their Clear command: only the device's own answers may
// fill them, never a message that merely arrived while one was awaited.
bool OnWC(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::WC, "Illegal response to WC command")) {
        return false;
    }
    StoreFourCounters(fields, message, 0);
    return true;
}

bool OnWG(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::WG, "Illegal response to WG command")) {
        return false;
    }
    StoreFourCounters(fields, message, 4);
    const auto& values = fields.m_counterValues;
    // The total wraps modulo 2^32, as the device's own arithmetic does.
    StoreCounter(fields, 8, std::accumulate(values.begin(), values.begin() + 8, 0u));
    fields.m_countersRead = true;
    return true;
}

}  // namespace tarvik
