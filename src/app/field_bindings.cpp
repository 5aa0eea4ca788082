#include "app/field_bindings.h"

#include <type_traits>

#include "device/feature_settings.h"

namespace tarvik {

using S = CDeviceFields;

const std::array<FieldBinding, kFieldBindingCount> kFieldBindings = {{
    {1003, "serialNumber", &S::m_serialNumber, 8},
    {1004, "softwareVersion", &S::m_softwareVersion, 0},
    {1005, "hardwareVersion", &S::m_hardwareVersion, 0},
    {1013, "yearIndex", &S::m_yearIndex, 0},
    {1014, "monthIndex", &S::m_monthIndex, 0},
    {1015, "dayIndex", &S::m_dayIndex, 0},
    {1016, "hourIndex", &S::m_hourIndex, 0},
    {1017, "minutes", &S::m_minutes, 2},
    {1018, "seconds", &S::m_seconds, 0},
    {1025, "countBeacons", &S::m_countBeacons, 0},
    {1061, "countRadar", &S::m_countRadar, 0},
    {1062, "countInfrared", &S::m_countInfrared, 0},
    {1026, "countSensor", &S::m_countSensor, 0},
    {1027, "countKey", &S::m_countKey, 0},
    {1063, "countCover", &S::m_countCover, 0},
    {1064, "countDummy", &S::m_countDummy, 0},
    {1028, "countOthers", &S::m_countOthers, 0},
    {1072, "countTotal", &S::m_countTotal, 0},
    {1032, "destinationFile", &S::m_destinationFile, 0},
    {1037, "beaconAlwaysOn", &S::m_beaconAlwaysOn, 0},
    {1038, "radarAndInfrared", &S::m_radarAndInfrared, 0},
    {1039, "out2Pulsed", &S::m_out2Pulsed, 0},
    {1040, "eventsReadout", &S::m_eventsReadout, 0},
    {1045, "beaconSensor", &S::m_beaconSensor, 0},
    {1046, "showLeds", &S::m_showLeds, 0},
    {1047, "feature9", &S::m_feature9, 0},
    {1048, "feature10", &S::m_feature10, 0},
    {1049, "feature11", &S::m_feature11, 0},
    {1055, "batteryVoltage", &S::m_batteryVoltage, 0},
    {1056, "batteryLevel", &S::m_batteryLevel, 0},
    {1066, "radarSensor", &S::m_radarSensor, 0},
    {1067, "infraredSensor", &S::m_infraredSensor, 0},
    {1068, "keySensor", &S::m_keySensor, 0},
    {1073, "out2PulseWidth", &S::m_out2PulseWidth, kPulseWidthMaxDigits},
    {1093, "sensorBlinkCount", &S::m_sensorBlinkCount, 0},
    {1082, "sensorPause", &S::m_sensorPause, 0},
    {1094, "keyBlinkCount", &S::m_keyBlinkCount, 0},
    {1095, "keyBlinkPause", &S::m_keyBlinkPause, 0},
}};

ControlValue ReadField(const CDeviceFields& fields, const FieldBinding& binding) {
    return std::visit([&](auto member) -> ControlValue { return fields.*member; }, binding.field);
}

void WriteField(CDeviceFields& fields, const FieldBinding& binding, const ControlValue& value) {
    std::visit(
        [&](auto member) {
            using Value = std::remove_reference_t<decltype(fields.*member)>;
            fields.*member = std::get<Value>(value);
        },
        binding.field);
}

}  // namespace tarvik
