#include "window/field_shading.h"

#include <QApplication>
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

void MarkDifferingField(QWidget& control, const std::optional<std::string>& deviceValue) {
    // A pale amber behind the value, dark text on it in every style.
    static const QColor kDiffering(255, 226, 140);
    const QPalette ordinary = QApplication::palette(&control);
    QPalette palette = control.palette();
    // Edits fill their box with Base, check boxes their indicator; the
    // background role fills a check box's whole row.
    for (const QPalette::ColorRole role : {QPalette::Base, control.backgroundRole()}) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, role, deviceValue ? kDiffering : ordinary.color(group, role));
        }
    }
    control.setPalette(palette);
    control.setAutoFillBackground(deviceValue.has_value());
    const QString says = deviceValue ? QStringLiteral("Differs from the device, which holds: %1")
                                           .arg(QString::fromStdString(*deviceValue))
                                     : QString();
    control.setToolTip(says);
    control.setAccessibleDescription(says);
}

}  // namespace tarvik
