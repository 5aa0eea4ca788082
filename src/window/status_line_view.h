#pragma once

#include <QLabel>

#include "app/session_status.h"
#include "window/dialog_builder.h"

namespace tarvik {

// The status line under the main window's template: the device, what runs
// and what the last command did. It is no tab stop; a screen reader finds it
// by its name, "Status", and reads its text in its description.
class CStatusLineView : public QLabel {
public:
    // Its place in dialog units: under the template's lowest control, as wide
    // as the template's groups and buttons together.
    static constexpr int kX = 24;
    static constexpr int kY = 370;
    static constexpr int kWidth = 506;
    static constexpr int kHeight = 20;

    // Placed in `window`, which grows by its height.
    explicit CStatusLineView(CTemplateDialog& window);

    void Show(const CSessionStatus& status);
};

}  // namespace tarvik
