#include "device/counters.h"

#include "device/device_state.h"
#include "device/field_view.h"
#include "engine/answer_id.h"
#include "engine/step_context.h"
#include "protocol/byte_order.h"

namespace tarvik {
namespace {

void StoreFourCounters(CDeviceData& data, const CTstMsg& message, std::size_t first) {
    for (std::size_t k = 0; k < 4; ++k) {
        const std::uint32_t value = ReadLE32(message, 4 + 4 * k);
        data.state.counters.*kCounterOrder[first + k] = value;
        ShowCounter(data.fields, first + k, value);
    }
}

constexpr std::uint8_t kWcId = 96;
constexpr std::uint8_t kWgId = 97;

}  // namespace

// The counters gate their Clear command: only the device's own answers may
// fill them, never a message that merely arrived while one was awaited.
bool OnWC(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, kWcId, "Illegal response to WC command")) {
        return false;
    }
    StoreFourCounters(data, message, 0);
    return true;
}

bool OnWG(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, kWgId, "Illegal response to WG command")) {
        return false;
    }
    StoreFourCounters(data, message, 4);
    ShowCounter(data.fields, kTotalCounter, data.state.counters.Total());
    data.fields.m_countersRead = true;
    return true;
}

}  // namespace tarvik
