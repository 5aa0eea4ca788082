/*
 * Holds the Features group's controls up against the device's settings. Load reads the ticked
 * feature boxes, passes them with the template's features and the fitted sensors through
 * SwitchFeatures, and writes the outcome back into the boxes. It also fills the parameter edits
 * the template fixes, then opens a comparison. Each Mark then turns every control and the device's
 * value into text pair by pair and marks the ones that differ. m_comparing and m_marked carry the
 * state from call to call, so Mark only marks after a Load.
 */
#include "window/settings_comparison.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>
#include <array>

#include "app/control_ids.h"
#include "app/feature_interlocks.h"
#include "window/field_shading.h"

namespace tarvik {
namespace {

// The check box of each feature, in the order of kFeatureBits.
constexpr std::array<int, kFeatureBits.size()> kFeatureBoxes = {
    kBeaconSensorBox,   kRadarSensorBox,      kInfraredSensorBox, kKeySensorBox,
    kBeaconAlwaysOnBox, kRadarAndInfraredBox, kOut2PulsedBox,     kEventsReadoutBox,
    kShowLedsBox,       kFeature9Box,         kFeature10Box,      kFeature11Box,
};

// The edit of each parameter, in the order of kParameterNames.
constexpr std::array<int, kParameterNames.size()> kParameterEdits = {
    kPulseWidthEdit,    kSensorBlinkCountEdit, kSensorPauseEdit,
    kKeyBlinkCountEdit, kKeyBlinkPauseEdit,
};

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

// An edit's value as the device's is written: a whole number without
// leading zeros; anything else as it is typed, which differs from any number.
std::string EditValue(const QLineEdit& edit) {
    // Example: " 007 " is trimmed to "007" and read as 7, giving "7", the same text the device's 7
    // gives. "+5" and anything above 0xFFFFFFFF keep their typed text, so they never equal a
    // device value.
    const QString text = edit.text().trimmed();
    bool number = false;
    const qulonglong value = text.toULongLong(&number);
    return number && value <= 0xFFFFFFFFull && !text.startsWith('+') ? std::to_string(value)
                                                                     : text.toStdString();
}

}  // namespace

bool CSettingsComparison::Differs(const CShownValue& value) {
    return value.shown != value.device;
}

std::vector<std::string> CSettingsComparison::Load(const CSettingsTemplate& wanted,
                                                   std::uint32_t sensorsFitted) {
    // The rules start from the boxes as they are shown now, so the technician's own ticks take
    // part in the switching.
    CFeatureWord boxes;
    for (std::size_t i = 0; i < kFeatureBits.size(); ++i) {
        boxes.Set(kFeatureBits[i].feature,
                  m_window.ControlAs<QAbstractButton>(kFeatureBoxes[i])->isChecked());
    }
    const CSwitchedFeatures switched =
        SwitchFeatures(boxes, sensorsFitted, TemplateFeatures(wanted));
    for (std::size_t i = 0; i < kFeatureBits.size(); ++i) {
        m_window.ControlAs<QAbstractButton>(kFeatureBoxes[i])
            ->setChecked(switched.features.Has(kFeatureBits[i].feature));
    }
    // A parameter the template leaves empty keeps whatever its edit already holds.
    for (std::size_t i = 0; i < kParameterNames.size(); ++i) {
        if (wanted.parameters[i]) {
            m_window.ControlAs<QLineEdit>(kParameterEdits[i])
                ->setText(QString::number(*wanted.parameters[i]));
        }
    }
    // Set even when nothing differs: the Mark that follows finds no difference and ends the
    // comparison at once.
    m_comparing = true;
    return switched.messages;
}

void CSettingsComparison::Mark(const std::optional<CFeatureSettings>& device) {
    const std::vector<CShownValue> values =
        device ? ShownValues(*device) : std::vector<CShownValue>{};
    // Once false, it stays false until the next Load. With no device, the list of values is empty,
    // so any_of is false and the comparison ends.
    m_comparing = m_comparing && std::any_of(values.begin(), values.end(), Differs);
    if (!m_comparing) {
        // Controls are cleared only while some may be marked, so later Marks outside a comparison
        // leave the controls alone.
        for (const int id : m_marked ? ControlIds() : std::vector<int>{}) {
            MarkDifferingField(*m_window.Control(id), std::nullopt);
        }
        m_marked = false;
        return;
    }
    for (const CShownValue& value : values) {
        // A control that now matches gets nullopt, which takes away a mark left by an earlier
        // call.
        MarkDifferingField(
            *m_window.Control(value.controlId),
            Differs(value) ? std::optional<std::string>(value.device) : std::nullopt);
    }
    m_marked = true;
}

std::vector<CSettingsComparison::CShownValue> CSettingsComparison::ShownValues(
    const CFeatureSettings& device) const {
    std::vector<CShownValue> values;
    for (std::size_t i = 0; i < kFeatureBits.size(); ++i) {
        const bool shown = m_window.ControlAs<QAbstractButton>(kFeatureBoxes[i])->isChecked();
        values.push_back(
            {kFeatureBoxes[i], OnOff(shown), OnOff(device.features.Has(kFeatureBits[i].feature))});
    }
    for (std::size_t i = 0; i < kParameterNames.size(); ++i) {
        values.push_back({kParameterEdits[i],
                          EditValue(*m_window.ControlAs<QLineEdit>(kParameterEdits[i])),
                          std::to_string(device.parameters.*kParameterNames[i].member)});
    }
    return values;
}

std::vector<int> CSettingsComparison::ControlIds() {
    std::vector<int> ids(kFeatureBoxes.begin(), kFeatureBoxes.end());
    ids.insert(ids.end(), kParameterEdits.begin(), kParameterEdits.end());
    return ids;
}

}  // namespace tarvik
