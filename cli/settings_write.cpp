/*
 * Builds the feature settings a command asks for and writes them to a logged-in device.
 * WantedSettings starts from what the login read and runs the requested switches through
 * SwitchFeatures, relaying every message it gives. WriteSettings then checks the values and runs
 * SetFeatures in a device run. When plan.verify is set, it reads them back through VerifyFeatures.
 */
#include "settings_write.h"

#include "app/feature_interlocks.h"
#include "app/value_checks.h"
#include "write_verification.h"

namespace tarvik::cli {
namespace {

// The values as the window checks them, before a password is asked for
// them; the device's software version says which it keeps.
bool ValuesTaken(CDeviceSession& device, const CFeatureSettings& wanted) {
    const std::string refusal =
        FeatureSettingsRefusal(wanted, device.Session().Fields().m_softwareVersionNumber);
    // An empty refusal means the values pass; any text is shown and stops the write.
    if (!refusal.empty()) {
        device.Host().ShowMessage(refusal);
    }
    return refusal.empty();
}

}  // namespace

bool WantedSettings(CDeviceSession& device, const CDeviceParameters& parameters,
                    const std::vector<std::pair<EFeature, bool>>& switches,
                    CFeatureSettings& wanted) {
    const CDeviceState& read = device.Session().Device();
    const CSwitchedFeatures switched =
        SwitchFeatures(read.settings.features, read.sensorsFitted, switches);
    // wanted is filled even when the switches fail, so callers must go by the return value.
    wanted = {switched.features, parameters};
    for (const std::string& message : switched.messages) {
        device.Host().ShowMessage(message);
    }
    if (!switched.asAsked) {
        device.Host().ShowMessage(
            "Nothing written: the feature settings asked for are not possible on this device.");
        return false;
    }
    return true;
}

bool WriteSettings(CDeviceSession& device, const CFeatureSettings& wanted, CommandPlan& plan) {
    // ValuesTaken runs first, so refused values never reach the password gate or the device.
    const bool written = ValuesTaken(device, wanted) && device.Run([&](CTarvikSession& s) {
        return s.SetFeatures(Given(wanted));
    });
    return written && (!plan.verify || VerifyFeatures(device, plan));
}

}  // namespace tarvik::cli
