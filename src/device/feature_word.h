/*
 * Holds the device's feature word as a bit set. EFeature gives each feature its bit number.
 * CFeatureWord keeps only the low twelve bits and reads or changes one feature at a time.
 * kFeatureBits lists the features in bit order with their names, so other code can walk every bit
 * by index.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// The feature word (device parameter 260), one bit per feature check box.
enum class EFeature : unsigned {
    // Each enumerator's value is its bit number: BeaconSensor is bit 0 and Feature11 is bit 11.
    BeaconSensor,
    RadarSensor,
    InfraredSensor,
    KeySensor,
    BeaconAlwaysOn,
    RadarAndInfrared,
    Out2Pulsed,
    EventsReadout,
    ShowLeds,
    Feature9,
    Feature10,
    Feature11,
};

class CFeatureWord {
public:
    constexpr CFeatureWord() = default;
    // Bits 12 to 31 are neither kept nor written.
    constexpr explicit CFeatureWord(std::uint32_t word) : m_word(word & kKeptBits) {}

    constexpr std::uint32_t Word() const { return m_word; }
    constexpr bool Has(EFeature feature) const { return (m_word & Bit(feature)) != 0; }
    constexpr void Set(EFeature feature, bool on) {
        // Only this feature's bit changes, so setting a feature that is already set leaves the
        // word as it was.
        m_word = on ? (m_word | Bit(feature)) : (m_word & ~Bit(feature));
    }

    constexpr bool operator==(const CFeatureWord& other) const { return m_word == other.m_word; }
    constexpr bool operator!=(const CFeatureWord& other) const { return m_word != other.m_word; }

private:
    // There is one bit for each of the twelve features. For example, CFeatureWord(0x1005) keeps
    // 0x005, which turns on BeaconSensor and InfraredSensor.
    static constexpr std::uint32_t kKeptBits = 0xFFFu;
    static constexpr std::uint32_t Bit(EFeature feature) {
        return 1u << static_cast<unsigned>(feature);
    }

    std::uint32_t m_word = 0;
};

// Each feature in bit order, with the name its field, option and report key use.
struct FeatureBit {
    EFeature feature;
    const char* name;
};

// Each entry's index must equal its feature's bit number, because callers loop by index and pair
// that index with their own tables in the same order.
constexpr std::array<FeatureBit, 12> kFeatureBits = {{
    {EFeature::BeaconSensor, "beaconSensor"},
    {EFeature::RadarSensor, "radarSensor"},
    {EFeature::InfraredSensor, "infraredSensor"},
    {EFeature::KeySensor, "keySensor"},
    {EFeature::BeaconAlwaysOn, "beaconAlwaysOn"},
    {EFeature::RadarAndInfrared, "radarAndInfrared"},
    {EFeature::Out2Pulsed, "out2Pulsed"},
    {EFeature::EventsReadout, "eventsReadout"},
    {EFeature::ShowLeds, "showLeds"},
    {EFeature::Feature9, "feature9"},
    {EFeature::Feature10, "feature10"},
    {EFeature::Feature11, "feature11"},
}};

}  // namespace tarvik
