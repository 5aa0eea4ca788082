/*
 * Binds each main-window control to one field of CDeviceFields through a member pointer held in a
 * variant, one row per control in exchange order. ReadField and WriteField visit that variant to
 * move a value between the field and a ControlValue of the same kind.
 */
#include "app/field_bindings.h"

#include <type_traits>

#include "app/control_ids.h"
#include "device/feature_settings.h"

namespace tarvik {

using S = CDeviceFields;

// The initializer must not exceed kFieldBindingCount rows; the 38 here fill it exactly. maxChars
// caps text edits, for example 8 characters for the serial number and 2 for the minutes.
const std::array<FieldBinding, kFieldBindingCount> kFieldBindings = {{
    {kSerialNumberEdit, "serialNumber", &S::m_serialNumber, 8},
    {kSoftwareVersionEdit, "softwareVersion", &S::m_softwareVersion, 0},
    {kHardwareVersionEdit, "hardwareVersion", &S::m_hardwareVersion, 0},
    {kYearCombo, "yearIndex", &S::m_yearIndex, 0},
    {kMonthCombo, "monthIndex", &S::m_monthIndex, 0},
    {kDateCombo, "dayIndex", &S::m_dayIndex, 0},
    {kHourCombo, "hourIndex", &S::m_hourIndex, 0},
    {kMinutesEdit, "minutes", &S::m_minutes, 2},
    {kSecondsEdit, "seconds", &S::m_seconds, 0},
    {kBeaconsEdit, "countBeacons", &S::m_countBeacons, 0},
    {kRadarEdit, "countRadar", &S::m_countRadar, 0},
    {kInfraredEdit, "countInfrared", &S::m_countInfrared, 0},
    {kSensorEdit, "countSensor", &S::m_countSensor, 0},
    {kKeyEdit, "countKey", &S::m_countKey, 0},
    {kCoverEdit, "countCover", &S::m_countCover, 0},
    {kDummyEdit, "countDummy", &S::m_countDummy, 0},
    {kOthersEdit, "countOthers", &S::m_countOthers, 0},
    {kTotalEdit, "countTotal", &S::m_countTotal, 0},
    {kDestinationFileEdit, "destinationFile", &S::m_destinationFile, 0},
    {kBeaconAlwaysOnBox, "beaconAlwaysOn", &S::m_beaconAlwaysOn, 0},
    {kRadarAndInfraredBox, "radarAndInfrared", &S::m_radarAndInfrared, 0},
    {kOut2PulsedBox, "out2Pulsed", &S::m_out2Pulsed, 0},
    {kEventsReadoutBox, "eventsReadout", &S::m_eventsReadout, 0},
    {kBeaconSensorBox, "beaconSensor", &S::m_beaconSensor, 0},
    {kShowLedsBox, "showLeds", &S::m_showLeds, 0},
    {kFeature9Box, "feature9", &S::m_feature9, 0},
    {kFeature10Box, "feature10", &S::m_feature10, 0},
    {kFeature11Box, "feature11", &S::m_feature11, 0},
    {kBatteryVoltageEdit, "batteryVoltage", &S::m_batteryVoltage, 0},
    {kBatteryLevelEdit, "batteryLevel", &S::m_batteryLevel, 0},
    {kRadarSensorBox, "radarSensor", &S::m_radarSensor, 0},
    {kInfraredSensorBox, "infraredSensor", &S::m_infraredSensor, 0},
    {kKeySensorBox, "keySensor", &S::m_keySensor, 0},
    {kPulseWidthEdit, "out2PulseWidth", &S::m_out2PulseWidth, kPulseWidthMaxDigits},
    {kSensorBlinkCountEdit, "sensorBlinkCount", &S::m_sensorBlinkCount, 0},
    {kSensorPauseEdit, "sensorPause", &S::m_sensorPause, 0},
    {kKeyBlinkCountEdit, "keyBlinkCount", &S::m_keyBlinkCount, 0},
    {kKeyBlinkPauseEdit, "keyBlinkPause", &S::m_keyBlinkPause, 0},
}};

ControlValue ReadField(const CDeviceFields& fields, const FieldBinding& binding) {
    // The visited member pointer's type picks the ControlValue alternative. An int field such as
    // yearIndex comes back as the int alternative.
    return std::visit([&](auto member) -> ControlValue { return fields.*member; }, binding.field);
}

void WriteField(CDeviceFields& fields, const FieldBinding& binding, const ControlValue& value) {
    std::visit(
        [&](auto member) {
            using Value = std::remove_reference_t<decltype(fields.*member)>;
            // std::get throws std::bad_variant_access when the value's kind differs from the
            // field's, such as a string given for an int combo row.
            fields.*member = std::get<Value>(value);
        },
        binding.field);
}

}  // namespace tarvik
