#include "window/field_shading.h"

#include <QPalette>
#include <QWidget>

#include "app/field_bindings.h"

namespace tarvik {

void ShadeDeviceFields(const CTemplateDialog& window, bool current) {
    for (const FieldBinding& binding : kFieldBindings) {
        QWidget& control = *window.Control(binding.controlId);
        if (current) {
            // Back to the window's own colours.
            control.setPalette(QPalette());
            continue;
        }
        // Edits draw their text in Text, combo boxes in ButtonText, check
        // boxes in WindowText.
        QPalette greyed = control.palette();
        for (const QPalette::ColorRole role :
             {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
            const QColor grey = greyed.color(QPalette::Disabled, role);
            greyed.setColor(QPalette::Active, role, grey);
            greyed.setColor(QPalette::Inactive, role, grey);
        }
        control.setPalette(greyed);
    }
}

}  // namespace tarvik
