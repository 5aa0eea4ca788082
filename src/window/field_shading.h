#pragma once

#include <optional>
#include <string>

#include "window/dialog_builder.h"

namespace tarvik {

// The controls of the device's fields in ordinary colours while they show the
// device on the line as a login read it; greyed, as not read, otherwise:
// before a login, and once the device they were read from has gone. Only
// their colours change: they keep their values and stay editable.
void ShadeDeviceFields(const CTemplateDialog& window, bool current);

// A control whose value is not what the device holds, marked as such: a
// background of its own, and a tooltip and accessible description that say
// what the device holds (`deviceValue`). None: back to unmarked. Only the
// background changes: the greying of ShadeDeviceFields stays.
void MarkDifferingField(QWidget& control, const std::optional<std::string>& deviceValue);

}  // namespace tarvik
