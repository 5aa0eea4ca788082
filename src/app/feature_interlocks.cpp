/*
 * Keeps the feature check boxes consistent with each other and with the sensors the device reports
 * as fitted. ApplyFeatureClick picks one rule by the box that was clicked. The rule gets the boxes
 * with that box already toggled and may set or clear boxes again, with an optional message for the
 * technician. SwitchFeatures replays a list of wanted changes through the same rules, one after
 * another. It then reports whether the final word matches every request with no rule having
 * spoken.
 */
#include "app/feature_interlocks.h"

#include "device/device_fields.h"

namespace tarvik {
namespace {

using F = EFeature;

// True when any bit of `sensor` is set in the fitted mask.
bool Fitted(std::uint32_t sensorsFitted, std::uint32_t sensor) {
    return (sensorsFitted & sensor) != 0;
}

// Clearing the combined box changes nothing else. Setting it needs both radar and infrared fitted,
// and then turns both sensors on. With only radar fitted, the box is cleared again and the message
// is returned.
CFeatureClick RadarAndInfrared(CFeatureWord boxes, std::uint32_t fitted) {
    if (!boxes.Has(F::RadarAndInfrared)) {
        return {boxes, {}};
    }
    if (Fitted(fitted, kRadarFitted) && Fitted(fitted, kInfraredFitted)) {
        boxes.Set(F::RadarSensor, true);
        boxes.Set(F::InfraredSensor, true);
        return {boxes, {}};
    }
    boxes.Set(F::RadarAndInfrared, false);
    return {boxes, "No sensors or a single sensor only\navailable on this Wardpost"};
}

// On a device without a beacon sensor both beacon boxes stay clear.
CFeatureClick NoBeacon(CFeatureWord boxes) {
    boxes.Set(F::BeaconSensor, false);
    boxes.Set(F::BeaconAlwaysOn, false);
    return {boxes, "No beacon sensor available on this wardpost"};
}

// Beacon on while radar and infrared are both off.
bool BeaconIsTheOnlySensor(CFeatureWord boxes) {
    return boxes.Has(F::BeaconSensor) && !boxes.Has(F::InfraredSensor) &&
           !boxes.Has(F::RadarSensor);
}

// Unchecking the beacon also unchecks always-on. Checking it while no other sensor is on forces
// always-on.
CFeatureClick BeaconSensor(CFeatureWord boxes, std::uint32_t fitted) {
    if (!Fitted(fitted, kBeaconFitted)) {
        return NoBeacon(boxes);
    }
    if (!boxes.Has(F::BeaconSensor)) {
        boxes.Set(F::BeaconAlwaysOn, false);
    } else if (BeaconIsTheOnlySensor(boxes)) {
        boxes.Set(F::BeaconAlwaysOn, true);
    }
    return {boxes, {}};
}

CFeatureClick BeaconAlwaysOn(CFeatureWord boxes, std::uint32_t fitted) {
    if (!Fitted(fitted, kBeaconFitted)) {
        return NoBeacon(boxes);
    }
    // Always-on without the beacon sensor is undone and refused.
    if (!boxes.Has(F::BeaconSensor) && boxes.Has(F::BeaconAlwaysOn)) {
        boxes.Set(F::BeaconAlwaysOn, false);
        return {boxes, "The beacon sensor is not activated"};
    }
    // While the beacon is the only active sensor it must stay always on.
    if (BeaconIsTheOnlySensor(boxes)) {
        boxes.Set(F::BeaconAlwaysOn, true);
    }
    return {boxes, {}};
}

// Radar and infrared follow the same rules, each with the other as its partner.
struct CombinedSensor {
    EFeature sensor;
    EFeature partner;
    std::uint32_t fittedBit;
    const char* notFitted;
    const char* combined;
};

constexpr CombinedSensor kRadar = {
    F::RadarSensor, F::InfraredSensor, kRadarFitted, "No radar sensor available on this wardpost",
    "You can not turn off the radar sensor\nwhile sensors are combined."};
constexpr CombinedSensor kInfrared = {
    F::InfraredSensor, F::RadarSensor, kInfraredFitted,
    "No infrared sensor available on this wardpost",
    "You can not turn off the infrared sensor\nwhile sensors are combined."};

// The fitted check comes first, so a sensor checked on a device without it is cleared even while
// the sensors are combined. While combined, an unchecked sensor is checked again with the combined
// message. Otherwise, turning off the last of radar and infrared while the beacon is on forces
// beacon always-on.
CFeatureClick CombinedSensorClick(CFeatureWord boxes, std::uint32_t fitted,
                                  const CombinedSensor& rule) {
    if (boxes.Has(rule.sensor) && !Fitted(fitted, rule.fittedBit)) {
        boxes.Set(rule.sensor, false);
        return {boxes, rule.notFitted};
    }
    if (boxes.Has(F::RadarAndInfrared)) {
        if (!boxes.Has(rule.sensor)) {
            boxes.Set(rule.sensor, true);
            return {boxes, rule.combined};
        }
        return {boxes, {}};
    }
    if (!boxes.Has(rule.sensor) && !boxes.Has(rule.partner) && boxes.Has(F::BeaconSensor)) {
        boxes.Set(F::BeaconAlwaysOn, true);
    }
    return {boxes, {}};
}

}  // namespace

// Any box other than the five with rules comes back unchanged with no message.
CFeatureClick ApplyFeatureClick(CFeatureWord boxes, std::uint32_t sensorsFitted, EFeature clicked) {
    switch (clicked) {
        case F::RadarAndInfrared:
            return RadarAndInfrared(boxes, sensorsFitted);
        case F::BeaconSensor:
            return BeaconSensor(boxes, sensorsFitted);
        case F::BeaconAlwaysOn:
            return BeaconAlwaysOn(boxes, sensorsFitted);
        case F::RadarSensor:
            return CombinedSensorClick(boxes, sensorsFitted, kRadar);
        case F::InfraredSensor:
            return CombinedSensorClick(boxes, sensorsFitted, kInfrared);
        default:
            return {boxes, {}};
    }
}

// Each rule sees what the earlier switches and rules left, so the order of `switches` can change
// the result.
CSwitchedFeatures SwitchFeatures(CFeatureWord features, std::uint32_t sensorsFitted,
                                 const std::vector<std::pair<EFeature, bool>>& switches) {
    CSwitchedFeatures result{features, {}, true};
    for (const auto& [feature, on] : switches) {
        // A feature already as asked triggers no rule and adds no message.
        if (result.features.Has(feature) == on) {
            continue;
        }
        result.features.Set(feature, on);
        CFeatureClick rule = ApplyFeatureClick(result.features, sensorsFitted, feature);
        result.features = rule.boxes;
        if (!rule.message.empty()) {
            result.messages.push_back(std::move(rule.message));
        }
    }
    // Rules can undo a switch without a message. For example, asking for BeaconAlwaysOn off while
    // the beacon is the only sensor sets it back on silently, so this loop makes asAsked false.
    result.asAsked = result.messages.empty();
    for (const auto& [feature, on] : switches) {
        result.asAsked = result.asAsked && result.features.Has(feature) == on;
    }
    return result;
}

}  // namespace tarvik
