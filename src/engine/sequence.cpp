/*
 * Finds the oldest device software that can run every step.
 */
#include "engine/sequence.h"

#include <algorithm>

namespace tarvik {

std::uint8_t CSequence::SoftwareVersionNeeded() const {
    std::uint8_t needed = 0;
    for (const SequenceStep& step : steps) {
        // The end mark does not count, so steps that all need version 0 give 0.
        if (!step.endMark) {
            needed = std::max(needed, step.minSoftwareVersion);
        }
    }
    return needed;
}

}  // namespace tarvik
