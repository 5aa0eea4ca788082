#pragma once

#include <ctime>
#include <string>

#include "device/device_fields.h"
#include "device/device_state.h"
#include "device/field_view.h"
#include "engine/answer_id.h"
#include "protocol/device_answers.h"
#include "protocol/message_frame.h"

namespace tarvik {

// Response handlers of the login readout; each stores what the device said
// in the device's state and shows it in the window's view.
bool OnSR(CDeviceData& data, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnVR(CDeviceData& data, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnBS(CDeviceData& data, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnTG(CDeviceData& data, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnPR260(CDeviceData& data, CStepContext& context, const CTstMsg& message,
             const std::string& text);
bool OnPR251(CDeviceData& data, CStepContext& context, const CTstMsg& message,
             const std::string& text);
bool OnWH(CDeviceData& data, CStepContext& context, const CTstMsg& message,
          const std::string& text);
// The answer to PR for one of the blink and pause settings.
template <std::uint32_t CDeviceParameters::*Parameter>
bool OnNumberPR(CDeviceData& data, CStepContext& context, const CTstMsg& message,
                const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::PR, "Illegal response to PR command")) {
        return false;
    }
    data.state.settings.parameters.*Parameter = ReadParameter(message).value;
    ShowBlinkSettings(data.fields, data.state.settings.parameters);
    return true;
}
bool OnLoginEnd(CDeviceData& data, CStepContext& context, const CTstMsg& message,
                const std::string& text);

// The feature boxes of sensors the device does not have are cleared.
CFeatureWord WithoutUnfittedSensors(CFeatureWord features, std::uint32_t sensorsFitted);

// A device's file name without its ending: the serial number and the local
// time, "WD001234_20261216_031523".
std::string SerialAndTimeName(const std::string& serialNumber, const std::tm& time);

// The readout file's name: the serial number and the local time.
void MakeDestinationFileName(CDeviceFields& fields, const std::tm& now);

}  // namespace tarvik
