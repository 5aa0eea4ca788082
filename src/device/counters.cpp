#include "device/counters.h"

#include "device/device_state.h"
#include "device/field_view.h"
#include "engine/answer_id.h"
#include "engine/step_context.h"
#include "protocol/device_answers.h"

namespace tarvik {
namespace {

void StoreFourCounters(CDeviceData& data, const CTstMsg& message, std::size_t first) {
    const CFourCounters counters = ReadFourCounters(message);
    for (std::size_t k = 0; k < counters.size(); ++k) {
        data.state.counters.*kCounterOrder[first + k] = counters[k];
        ShowCounter(data.fields, first + k, counters[k]);
    }
}

}  // namespace

// The counters gate their Clear command: only the device's own answers may
// fill them, never a message that merely arrived while one was awaited.
bool OnWC(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::WC, "Illegal response to WC command")) {
        return false;
    }
    StoreFourCounters(data, message, 0);
    return true;
}

bool OnWG(CDeviceData& data, CStepContext& context, const CTstMsg& message, const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::WG, "Illegal response to WG command")) {
        return false;
    }
    StoreFourCounters(data, message, 4);
    ShowCounter(data.fields, kTotalCounter, data.state.counters.Total());
    data.fields.m_countersRead = true;
    data.fields.m_countersClearedWithEvents = false;
    return true;
}

}  // namespace tarvik
