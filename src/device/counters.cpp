#include "device/counters.h"

#include <array>
#include <numeric>

#include "app/tarvik_session.h"
#include "protocol/byte_order.h"

namespace tarvik {
namespace {

// The text twin of each entry of m_counterValues.
constexpr std::array<std::string CTarvikSession::*, 9> kCounterTexts = {
    &CTarvikSession::m_countBeacons,  &CTarvikSession::m_countRadar,
    &CTarvikSession::m_countInfrared, &CTarvikSession::m_countSensor,
    &CTarvikSession::m_countKey,      &CTarvikSession::m_countCover,
    &CTarvikSession::m_countDummy,    &CTarvikSession::m_countOthers,
    &CTarvikSession::m_countTotal,
};

void StoreCounter(CTarvikSession& session, std::size_t index, std::uint32_t value) {
    session.m_counterValues[index] = value;
    // Counters are unsigned: 4294967295 is a count, not -1.
    session.*kCounterTexts[index] = std::to_string(value);
}

void StoreFourCounters(CTarvikSession& session, const CTstMsg& message, std::size_t first) {
    for (std::size_t k = 0; k < 4; ++k) {
        StoreCounter(session, first + k, ReadLE32(message, 4 + 4 * k));
    }
}

}  // namespace

bool OnWC(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    StoreFourCounters(session, message, 0);
    return true;
}

bool OnWG(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    StoreFourCounters(session, message, 4);
    const auto& values = session.m_counterValues;
    // The total wraps modulo 2^32, as the device's own arithmetic does.
    StoreCounter(session, 8, std::accumulate(values.begin(), values.begin() + 8, 0u));
    session.m_countersRead = true;
    return true;
}

}  // namespace tarvik
