#pragma once

#include <vector>

#include "device/device_fields.h"
#include "window/dialog_builder.h"

namespace tarvik {

// The main window's data exchange: every bound control and its device field,
// in the order of the binding table.
void FieldsToControls(const CDeviceFields& fields, const CTemplateDialog& window);
// The same for the controls of `controlIds` only; the others keep what they hold.
void FieldsToControls(const CDeviceFields& fields, const CTemplateDialog& window,
                      const std::vector<int>& controlIds);
// Stops at the first control that holds what its field cannot take, after
// telling the user the field's limit and moving the focus there; false then.
bool ControlsToFields(CDeviceFields& fields, const CTemplateDialog& window);
// The edits of the text fields take no more characters than their fields.
void LimitEdits(const CTemplateDialog& window);

}  // namespace tarvik
