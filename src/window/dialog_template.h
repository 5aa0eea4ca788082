#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvik {

enum class EControlKind {
    Label,
    GroupBox,
    Edit,
    ComboBox,
    PushButton,
    CheckBox,
    Icon,
    ProgressBar
};

// Style flags of a control.
enum EControlStyle : unsigned {
    kReadOnly = 1u << 0,
    kDigitsOnly = 1u << 1,
    kRightAligned = 1u << 2,
    kPassword = 1u << 3,       // what is typed is masked
    kDefaultButton = 1u << 4,  // Enter presses it
    kDropDownList = 1u << 5,   // a combo box that only selects
    kDropDown = 1u << 6,       // a combo box that also takes typed text
    kSorted = 1u << 7,
    kSmooth = 1u << 8,
};

// Style flags of a dialog.
enum EDialogStyle : unsigned {
    kSizable = 1u << 0,
    kMinimizeBox = 1u << 1,
};

// The control id of labels that nothing refers to.
constexpr int kStaticId = -1;
// The buttons that end a dialog.
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
// A closed drop-down list is as high as an edit; a combo box's height in its
// template includes its list.
constexpr int kClosedComboHeight = 14;

// One control of a dialog template; position and size in dialog units.
struct DialogControl {
    int id;
    EControlKind kind;
    const char* text;
    int x, y, cx, cy;
    unsigned style = 0;
    // What a screen reader calls an edit or combo box: the text of the label
    // that names it. Buttons and check boxes are called by their text.
    const char* accessibleName = nullptr;
    // Tells controls of the same text apart (the two Readout buttons).
    const char* accessibleDescription = nullptr;
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;  // client area in dialog units
    unsigned style;
    const DialogControl* controls;
    std::size_t controlCount;
    // Ids in tab order; empty: the order of the controls.
    const int* tabOrder = nullptr;
    std::size_t tabOrderCount = 0;
};

extern const DialogTemplate kMainWindowTemplate;       // 102
extern const DialogTemplate kAboutTemplate;            // 100
extern const DialogTemplate kErrorTemplate;            // 130
extern const DialogTemplate kPasswordTemplate;         // 133
extern const DialogTemplate kChangePasswordTemplate;   // 134
extern const DialogTemplate kUpdateTemplate;           // 135
extern const DialogTemplate kUpdateProgressTemplate;   // 136
extern const DialogTemplate kReadoutProgressTemplate;  // 9

// The list items of a combo box of the main window; empty for other ids.
std::vector<std::string> ComboBoxItems(int controlId);

// The system menu's item that opens the About box.
extern const char* const kAboutMenuText;

}  // namespace tarvik
