#include "device/feature_word.h"

namespace tarvik {

std::uint32_t PackFeatureWord(const CTarvikSession& session) {
    std::uint32_t word = 0;
    for (std::size_t bit = 0; bit < kFeatureBits.size(); ++bit) {
        if (session.*kFeatureBits[bit].field != 0) {
            word |= 1u << bit;
        }
    }
    return word;
}

void UnpackFeatureWord(CTarvikSession& session, std::uint32_t word) {
    for (std::size_t bit = 0; bit < kFeatureBits.size(); ++bit) {
        session.*kFeatureBits[bit].field = (word >> bit) & 1u ? 1 : 0;
    }
}

}  // namespace tarvik
