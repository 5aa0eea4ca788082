/*
 * Checks how a CSettingsTemplate is compared with a device's CFeatureSettings and applied to it. A
 * template fixes only the feature and parameter entries that are set. TemplateDifferences lists
 * each set entry that the device does not match as name, device value and wanted value.
 * TemplateFeatures and TemplateParameters apply only the set entries and leave every other value
 * as the device has it.
 */
#include "device/settings_template.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

CFeatureSettings DeviceSettings() {
    CFeatureSettings settings;
    settings.features.Set(EFeature::BeaconSensor, true);
    settings.features.Set(EFeature::EventsReadout, true);
    // As the tests below index them, parameters[0] is the pulse width (1000), [2] is the sensor
    // pause (500) and [4] is the key blink pause (300).
    settings.parameters = {1000, 3, 500, 2, 300};
    return settings;
}

TEST(SettingsTemplate, DeviceMatchesItsOwnTemplate) {
    const CFeatureSettings device = DeviceSettings();
    EXPECT_TRUE(TemplateDifferences(device, TemplateOf(device)).empty());
}

TEST(SettingsTemplate, ComparesOnlyTheFieldsItFixes) {
    CSettingsTemplate wanted;
    wanted.features[1] = true;     // radarSensor: the device has it off
    wanted.features[7] = true;     // eventsReadout: as the device has it
    wanted.parameters[0] = 2000u;  // pulseWidth: the device has 1000
    wanted.parameters[4] = 300u;   // keyBlinkPause: as the device has it
    // Entries that already match, such as eventsReadout and keyBlinkPause, do not appear in the
    // list.
    const std::vector<CSettingDifference> expected = {
        {"radarSensor", "off", "on"},
        {"pulseWidth", "1000", "2000"},
    };
    EXPECT_EQ(TemplateDifferences(DeviceSettings(), wanted), expected);
}

TEST(SettingsTemplate, LeavesWhatItDoesNotNameAsTheDeviceHasIt) {
    CSettingsTemplate wanted;
    wanted.features[0] = false;
    wanted.parameters[2] = 700u;
    const CFeatureSettings device = DeviceSettings();
    const std::vector<std::pair<EFeature, bool>> switched = {{EFeature::BeaconSensor, false}};
    EXPECT_EQ(TemplateFeatures(wanted), switched);
    CDeviceParameters expected = device.parameters;
    expected.sensorPause = 700;
    // Only the sensor pause changes, from 500 to 700; the other four parameters are copied from
    // the device.
    EXPECT_EQ(TemplateParameters(device.parameters, wanted), expected);
    EXPECT_TRUE(TemplateFeatures(CSettingsTemplate{}).empty());
}

}  // namespace
}  // namespace tarvik
