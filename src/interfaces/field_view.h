#pragma once

namespace tarvik {

// The controls that show the session's device fields.
class CFieldView {
public:
    virtual ~CFieldView() = default;
    // Data exchange between the session's fields and the controls that show them.
    virtual void FieldsToControls() = 0;
    // False, after the front end's own message, when a control holds a value
    // its field cannot take.
    virtual bool ControlsToFields() = 0;
    // The four blink and pause edits are editable only for newer devices.
    virtual void SetBlinkFieldsEditable(bool editable) = 0;
};

}  // namespace tarvik
