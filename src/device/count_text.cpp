/*
 * Inserts commas right to left, so a new comma never shifts the positions still to come: 1234567
 * gives 1234,567, then 1,234,567.
 */
#include "device/count_text.h"

namespace tarvik {

std::string CountText(std::uint64_t count) {
    std::string digits = std::to_string(count);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

}  // namespace tarvik
