#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/feature_settings.h"
#include "device/settings_template.h"
#include "window/dialog_builder.h"

namespace tarvik {

// The Features group's controls held against what the device holds: a
// settings template's values put into them, and every control whose value
// then differs from the device's marked, until none does. Nothing is written:
// the Set button does that, from the controls, as ever.
class CSettingsComparison {
public:
    explicit CSettingsComparison(const CTemplateDialog& window) : m_window(window) {}

    // Puts the values `wanted` fixes into the controls, the others left as
    // they are; the features switched through the check boxes' rules for a
    // device with `sensorsFitted`, in bit order. Returns the rules' messages.
    std::vector<std::string> Load(const CSettingsTemplate& wanted, std::uint32_t sensorsFitted);
    // Marks every control whose value is not the one `device` holds, while
    // the comparison a Load started lasts; it ends, and no control is
    // marked, once none differs or there is nothing to compare with.
    void Mark(const std::optional<CFeatureSettings>& device);
    // Some control differs from the device since a Load.
    bool Comparing() const { return m_comparing; }
    // The controls Mark looks at, so that a front end marks again when one
    // changes.
    static std::vector<int> ControlIds();

private:
    // A control's value beside the device's, as texts: features "on" or
    // "off", parameters as whole numbers.
    struct CShownValue {
        int controlId;
        std::string shown;
        std::string device;
    };
    static bool Differs(const CShownValue& value);
    std::vector<CShownValue> ShownValues(const CFeatureSettings& device) const;

    const CTemplateDialog& m_window;
    bool m_comparing = false;
    bool m_marked = false;  // some control may be marked
};

}  // namespace tarvik
