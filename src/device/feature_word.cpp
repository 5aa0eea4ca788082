/*
 * Packs the CDeviceFields feature check boxes into a word, one bit per kFeatureBits entry at that
 * entry's index, and unpacks a word back into those boxes.
 */
#include "device/feature_word.h"

namespace tarvik {

std::uint32_t PackFeatureWord(const CDeviceFields& fields) {
    std::uint32_t word = 0;
    for (std::size_t bit = 0; bit < kFeatureBits.size(); ++bit) {
        // Any nonzero box value sets the bit, so a box holding 2 packs the same as 1.
        if (fields.*kFeatureBits[bit].field != 0) {
            word |= 1u << bit;
        }
    }
    return word;
}

void UnpackFeatureWord(CDeviceFields& fields, std::uint32_t word) {
    for (std::size_t bit = 0; bit < kFeatureBits.size(); ++bit) {
        // Each box gets exactly 0 or 1, whatever it held before.
        fields.*kFeatureBits[bit].field = (word >> bit) & 1u ? 1 : 0;
    }
}

}  // namespace tarvik
