#pragma once

#include "update/update_dialog_values.h"

namespace tarvik {

// The modal update dialog, which asks for the update image and its numbers.
class CUpdatePrompt {
public:
    virtual ~CUpdatePrompt() = default;
    // Filled with `values`; on OK it stores what the user entered there and
    // returns true.
    virtual bool RunUpdateDialog(CUpdateDialogValues& values) = 0;
};

}  // namespace tarvik
