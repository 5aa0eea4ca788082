#pragma once

#include <ctime>
#include <string>

#include "device/device_fields.h"
#include "engine/answer_id.h"
#include "protocol/device_answers.h"
#include "protocol/message_frame.h"

namespace tarvik {

// Response handlers of the login readout; each stores what the device said in
// the session's fields.
bool OnSR(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnVR(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnBS(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnTG(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string& text);
bool OnPR260(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string& text);
bool OnPR251(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
             const std::string& text);
bool OnWH(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
          const std::string& text);
// The answer to PR for a parameter that is a plain number: its value into
// the field.
template <std::uint32_t CDeviceFields::*Field>
bool OnNumberPR(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
                const std::string&) {
    if (!RequireAnswerId(context, message, EMessageId::PR, "Illegal response to PR command")) {
        return false;
    }
    fields.*Field = ReadParameter(message).value;
    return true;
}
bool OnLoginEnd(CDeviceFields& fields, CStepContext& context, const CTstMsg& message,
                const std::string& text);

// The readout file's name: the serial number and the local time.
void MakeDestinationFileName(CDeviceFields& fields, const std::tm& now);

}  // namespace tarvik
