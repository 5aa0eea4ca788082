#pragma once

#include "window/dialog_builder.h"

namespace tarvik {

// The controls of the device's fields in ordinary colours while they show the
// device on the line as a login read it; greyed, as not read, otherwise:
// before a login, and once the device they were read from has gone. Only
// their colours change: they keep their values and stay editable.
void ShadeDeviceFields(const CTemplateDialog& window, bool current);

}  // namespace tarvik
