/*
 * Moves values between CDeviceFields and the dialog's Qt controls, one entry of kFieldBindings at
 * a time. ReadField gives each field as a variant, and the type it holds picks the control. A
 * string goes to a QLineEdit as text, an int goes to a combo box row or a check box state, and any
 * other type goes to a QLineEdit as a number. ControlsToFields first reads the field's current
 * value, so the visit fills a variant of the right type before WriteField stores it.
 */
#include "window/control_exchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <limits>
#include <type_traits>

#include "app/field_bindings.h"
#include "window/dialog_exchange.h"

namespace tarvik {
namespace {

// The row of a combo box; -1 when the text typed into it selects none.
int SelectedRow(const QComboBox& combo) {
    const int row = combo.currentIndex();
    // A combo box that takes typed text can show text matching no item while currentIndex still
    // names the old row. Comparing the texts catches this: row 2 "Left" with "Lef" typed gives -1.
    if (combo.isEditable() && (row < 0 || combo.currentText() != combo.itemText(row))) {
        return -1;
    }
    return row;
}

// An int field is a combo box's row or a check box's state.
void ShowInt(QWidget& control, int value) {
    if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        combo->setCurrentIndex(value);
    } else {
        // Any int-bound control that is not a combo box is taken to be a check box.
        qobject_cast<QCheckBox*>(&control)->setChecked(value != 0);
    }
}

int TakeInt(QWidget& control) {
    if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        return SelectedRow(*combo);
    }
    return qobject_cast<QCheckBox*>(&control)->isChecked() ? 1 : 0;
}

void ShowField(const CDeviceFields& fields, const FieldBinding& binding,
               const CTemplateDialog& window) {
    QWidget& control = *window.Control(binding.controlId);
    std::visit(
        [&](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::string>) {
                qobject_cast<QLineEdit*>(&control)->setText(QString::fromStdString(value));
            } else if constexpr (std::is_same_v<Value, int>) {
                ShowInt(control, value);
            } else {
                // Any variant type other than string and int is shown as its decimal number.
                qobject_cast<QLineEdit*>(&control)->setText(QString::number(value));
            }
        },
        ReadField(fields, binding));
}

}  // namespace

void FieldsToControls(const CDeviceFields& fields, const CTemplateDialog& window) {
    for (const FieldBinding& binding : kFieldBindings) {
        ShowField(fields, binding, window);
    }
}

void FieldsToControls(const CDeviceFields& fields, const CTemplateDialog& window,
                      const std::vector<int>& controlIds) {
    for (const FieldBinding& binding : kFieldBindings) {
        // Bindings are visited in table order, not in the order of controlIds, and ids that have
        // no binding are ignored.
        if (std::find(controlIds.begin(), controlIds.end(), binding.controlId) !=
            controlIds.end()) {
            ShowField(fields, binding, window);
        }
    }
}

bool ControlsToFields(CDeviceFields& fields, const CTemplateDialog& window) {
    for (const FieldBinding& binding : kFieldBindings) {
        QWidget& control = *window.Control(binding.controlId);
        ControlValue value = ReadField(fields, binding);
        // Ints are always taken, so only text and number fields can stop the loop.
        bool taken = true;
        std::visit(
            [&](auto& current) {
                using Value = std::decay_t<decltype(current)>;
                if constexpr (std::is_same_v<Value, std::string>) {
                    taken =
                        TakeText(*qobject_cast<QLineEdit*>(&control), binding.maxChars, current);
                } else if constexpr (std::is_same_v<Value, int>) {
                    current = TakeInt(control);
                } else {
                    // Every number is bounded by the largest uint32_t, whatever the field's own
                    // type.
                    taken = TakeNumber(*qobject_cast<QLineEdit*>(&control),
                                       std::numeric_limits<std::uint32_t>::max(), current);
                }
            },
            value);
        // The fields of earlier bindings are already written, so a stop here leaves the earlier
        // fields updated.
        if (!taken) {
            return false;
        }
        WriteField(fields, binding, value);
    }
    return true;
}

void LimitEdits(const CTemplateDialog& window) {
    for (const FieldBinding& binding : kFieldBindings) {
        // A maxChars of zero leaves the edit without a length limit.
        if (binding.maxChars > 0) {
            window.ControlAs<QLineEdit>(binding.controlId)
                ->setMaxLength(static_cast<int>(binding.maxChars));
        }
    }
}

}  // namespace tarvik
