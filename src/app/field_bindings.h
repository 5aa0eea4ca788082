#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "device/device_fields.h"

namespace tarvik {

// One row of the main window's data exchange: a control and the device field
// it shows, in the order the exchange runs.
struct FieldBinding {
    using Field = std::variant<std::string CDeviceFields::*,     // edit text
                               int CDeviceFields::*,             // combo row or check box
                               std::uint32_t CDeviceFields::*>;  // unsigned number edit
    int controlId;
    const char* name;  // the field's name without its "m_" prefix
    Field field;
    std::size_t maxChars;  // most characters a text edit takes; 0 for no limit
};

constexpr std::size_t kFieldBindingCount = 38;
extern const std::array<FieldBinding, kFieldBindingCount> kFieldBindings;

// The value a control holds, of the kind of its field.
using ControlValue = std::variant<std::string, int, std::uint32_t>;

ControlValue ReadField(const CDeviceFields& fields, const FieldBinding& binding);
void WriteField(CDeviceFields& fields, const FieldBinding& binding, const ControlValue& value);

}  // namespace tarvik
