/*
 * Builds a Qt dialog from a static DialogTemplate whose sizes are in dialog units. CDialogUnits
 * derives base units from the dialog font and converts each template rectangle to pixels. The
 * constructor sizes the window and makes one widget per control entry, indexing those that have an
 * id. It then lowers the group boxes, gives edits and combo boxes their labels as buddies, and
 * sets the tab order. Control afterwards finds a widget by id for the exchange code.
 */
#include "window/dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <vector>

#include "window/control_labels.h"
#include "window/group_frame.h"

namespace tarvik {
namespace {

// The height of one item of a drop-down list, in dialog units.
constexpr int kListItemHeight = 8;

// The style bits are independent, so one edit can be read-only, digit-only, right-aligned and a
// password at once.
void Configure(QLineEdit& edit, unsigned style) {
    edit.setReadOnly((style & kReadOnly) != 0);
    if ((style & kDigitsOnly) != 0) {
        // The validator is parented to the edit. Its pattern also accepts empty text.
        edit.setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &edit));
    }
    if ((style & kRightAligned) != 0) {
        edit.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if ((style & kPassword) != 0) {
        edit.setEchoMode(QLineEdit::Password);
    }
}

void Configure(QComboBox& combo, const DialogControl& control) {
    // Typed text is taken as it is and never added to the list.
    combo.setEditable((control.style & kDropDown) != 0);
    combo.setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : ComboBoxItems(control.id)) {
        combo.addItem(QString::fromStdString(item));
    }
    if ((control.style & kSorted) != 0) {
        // Sorting runs after the items are added, so the rows the exchange code reads and writes
        // are positions in the sorted list.
        combo.model()->sort(0);
    }
    // The template height also covers the open list. When cy exceeds the closed height by 40, 40 /
    // 8 = 5 items show.
    combo.setMaxVisibleItems((control.cy - kClosedComboHeight) / kListItemHeight);
}

}  // namespace

QFont DialogFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The horizontal base is half the average letter width, rounded. A 52-letter advance of 312
    // pixels gives 312 / 26 = 12, then (12 + 1) / 2 = 6.
    m_baseX = (alphabet / 26 + 1) / 2;
    m_baseY = metrics.height();
}

QRect CDialogUnits::ToPixels(int x, int y, int cx, int cy) const {
    // A horizontal unit is a quarter of the base width and a vertical unit an eighth of the base
    // height, both rounded to nearest. With base 6, x = 10 gives (60 + 2) / 4 = 15 pixels; with
    // base 13, y = 8 gives (104 + 4) / 8 = 13.
    const auto px = [this](int du) { return (du * m_baseX + 2) / 4; };
    const auto py = [this](int du) { return (du * m_baseY + 4) / 8; };
    return {px(x), py(y), px(cx), py(cy)};
}

CTemplateDialog::CTemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent,
                                 const CustomControlMaker& makeCustom)
    : QDialog(parent), m_template(dialogTemplate), m_units(DialogFont()) {
    setFont(DialogFont());
    setWindowTitle(QString::fromUtf8(m_template.caption));
    Qt::WindowFlags flags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    // Only templates with a minimize box become top-level windows with that button; all others
    // stay plain dialogs.
    flags |= (m_template.style & kMinimizeBox) != 0 ? Qt::Window | Qt::WindowMinimizeButtonHint
                                                    : Qt::Dialog;
    setWindowFlags(flags);
    const QRect client = m_units.ToPixels(0, 0, m_template.cx, m_template.cy);
    // A sizable template's size is only the starting size; every other dialog is fixed to it.
    if ((m_template.style & kSizable) != 0) {
        resize(client.size());
    } else {
        setFixedSize(client.size());
    }
    std::vector<QWidget*> groupBoxes;
    std::map<const DialogControl*, QWidget*> widgets;
    for (std::size_t i = 0; i < m_template.controlCount; ++i) {
        const DialogControl& control = m_template.controls[i];
        QWidget* widget = MakeControl(control, makeCustom);
        // The widgets map is keyed by template entry, so statics sharing kStaticId stay apart
        // here. m_controls holds only entries with their own id, and a repeated id keeps its last
        // widget.
        widgets[&control] = widget;
        if (control.kind == EControlKind::GroupBox) {
            groupBoxes.push_back(widget);
        }
        if (control.id != kStaticId) {
            m_controls[control.id] = widget;
        }
    }
    // A group box only frames the controls inside it: it lies beneath them.
    for (QWidget* box : groupBoxes) {
        // A widget made later lies above those made earlier, so controls listed before their group
        // box would otherwise be covered by it.
        box->lower();
    }
    LabelControls(widgets);
    SetTabOrder();
}

void CTemplateDialog::LabelControls(const std::map<const DialogControl*, QWidget*>& widgets) {
    for (const auto& [control, widget] : widgets) {
        if (control->kind != EControlKind::Edit && control->kind != EControlKind::ComboBox) {
            continue;
        }
        // The label's buddy is what screen readers hear it named by; Qt names
        // a combo box by its current text, whatever its accessible name says.
        if (const DialogControl* label = LabelOf(m_template, *control)) {
            // LabelOf only returns label entries, so the cast to QLabel holds. The at() lookup
            // succeeds because every template entry got a widget.
            static_cast<QLabel*>(widgets.at(label))->setBuddy(widget);
        }
        // The edit field of a combo box that takes typed text is a control
        // of its own to a screen reader, and no label's buddy.
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) {
            // The combo's accessible name, set in MakeControl from the template or its text, is
            // copied so the typed-text field is announced by the same name.
            combo->lineEdit()->setAccessibleName(combo->accessibleName());
        }
    }
}

QWidget* CTemplateDialog::MakeControl(const DialogControl& control,
                                      const CustomControlMaker& makeCustom) {
    const QString text = QString::fromUtf8(control.text);
    QWidget* widget = nullptr;
    switch (control.kind) {
        case EControlKind::Label: {
            auto* label = new QLabel(text, this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Labels taller than one list item wrap their text; shorter ones stay on one line.
            label->setWordWrap(control.cy > kListItemHeight);
            widget = label;
            break;
        }
        case EControlKind::GroupBox:
            // The caption starts one average character in.
            widget = new CGroupFrame(text, m_units.BaseX(), this);
            // Mouse input passes through the frame to the controls it encloses.
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            break;
        case EControlKind::Edit: {
            auto* edit = new QLineEdit(this);
            Configure(*edit, control.style);
            widget = edit;
            break;
        }
        case EControlKind::ComboBox: {
            auto* combo = new QComboBox(this);
            Configure(*combo, control);
            widget = combo;
            break;
        }
        case EControlKind::PushButton: {
            auto* button = new QPushButton(text, this);
            button->setDefault((control.style & kDefaultButton) != 0);
            if (control.id == kOkId) {
                // OK goes through OnOK and Cancel straight to reject; other buttons get no handler
                // here.
                connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
            } else if (control.id == kCancelId) {
                connect(button, &QPushButton::clicked, this, &QDialog::reject);
            }
            widget = button;
            break;
        }
        case EControlKind::CheckBox:
            widget = new QCheckBox(text, this);
            break;
        case EControlKind::Icon: {
            auto* label = new QLabel(this);
            const QRect box = m_units.ToPixels(0, 0, control.cx, control.cy);
            label->setPixmap(windowIcon().pixmap(box.size()));
            widget = label;
            break;
        }
        case EControlKind::ProgressBar:
            // The caller's maker gets this dialog as parent and must return a widget, because its
            // geometry is set below.
            widget = makeCustom(control, this);
            break;
    }
    QRect place = m_units.ToPixels(control.x, control.y, control.cx, control.cy);
    if (control.kind == EControlKind::ComboBox) {
        // The template height of a combo box includes its open list, but the widget itself takes
        // only the closed height.
        place.setHeight(m_units.ToPixels(0, 0, 0, kClosedComboHeight).height());
    }
    widget->setGeometry(place);
    widget->setAccessibleName(
        control.accessibleName != nullptr ? QString::fromUtf8(control.accessibleName) : text);
    if (control.accessibleDescription != nullptr) {
        widget->setAccessibleDescription(QString::fromUtf8(control.accessibleDescription));
    }
    if (control.kind == EControlKind::Label || control.kind == EControlKind::GroupBox ||
        control.kind == EControlKind::Icon) {
        // Labels, frames and icons never take focus, which also keeps them out of the default tab
        // order.
        widget->setFocusPolicy(Qt::NoFocus);
    }
    return widget;
}

void CTemplateDialog::SetTabOrder() {
    std::vector<QWidget*> order;
    // An explicit tab order in the template wins. Each of its ids is looked up with Control, which
    // gives null for an unknown id.
    if (m_template.tabOrderCount > 0) {
        for (std::size_t i = 0; i < m_template.tabOrderCount; ++i) {
            order.push_back(Control(m_template.tabOrder[i]));
        }
    } else {
        // Without an explicit tab order, focusable controls with an id follow in template order.
        for (std::size_t i = 0; i < m_template.controlCount; ++i) {
            const DialogControl& control = m_template.controls[i];
            if (control.id != kStaticId && m_controls[control.id]->focusPolicy() != Qt::NoFocus) {
                order.push_back(m_controls[control.id]);
            }
        }
    }
    // Chaining each neighbouring pair sets the whole order: for A, B, C it sets A before B, then B
    // before C.
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

QWidget* CTemplateDialog::Control(int id) const {
    const auto control = m_controls.find(id);
    // The result is null for an id that no control of the template has.
    return control == m_controls.end() ? nullptr : control->second;
}

}  // namespace tarvik
