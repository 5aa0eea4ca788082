#pragma once

#include "window/dialog_template.h"

namespace tarvik {

// The label that names an edit or a combo box of a template, found where a
// reader of the dialog looks for it: just above the control and starting at
// its left edge, or else on its row just to its left. Null when none is
// there (the battery level's edit shares the "Battery" label with the
// voltage's).
const DialogControl* LabelOf(const DialogTemplate& dialogTemplate, const DialogControl& control);

}  // namespace tarvik
