/*
 * Counts records per period and type. The std::map key puts year, month, day, hour and type in
 * that order, so the result comes out sorted with no extra sort.
 */
#include "device/event_counts.h"

#include <map>
#include <tuple>

namespace tarvik {

std::vector<CEventCount> CountEvents(const std::vector<CEventRecord>& records,
                                     EEventPeriod period) {
    using Key = std::tuple<int, int, int, int, int>;  // year, month, day, hour, type
    std::map<Key, std::uint32_t> counts;
    for (const CEventRecord& r : records) {
        // Per day the hour is forced to 0, so records at 10:00 and 14:00 of one day and type merge
        // into one count of 2.
        const int hour = period == EEventPeriod::Hour ? r.hour : 0;
        ++counts[Key{r.year, r.month, r.day, hour, r.type}];
    }
    std::vector<CEventCount> result;
    for (const auto& [key, count] : counts) {
        const auto& [year, month, day, hour, type] = key;
        result.push_back({year, month, day, hour, type, count});
    }
    return result;
}

}  // namespace tarvik
