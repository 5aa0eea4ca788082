#include "window/control_labels.h"

#include <algorithm>

namespace tarvik {
namespace {

// How far, in dialog units, a label may stand from the control it names:
// above it, the gap between the label's bottom and the control's top; to its
// left, the gap between the label's right end and the control.
constexpr int kMostGapAbove = 6;
constexpr int kMostGapLeft = 32;

int ClosedHeight(const DialogControl& control) {
    return control.kind == EControlKind::ComboBox ? kClosedComboHeight : control.cy;
}

bool Above(const DialogControl& label, const DialogControl& control) {
    const int gap = control.y - (label.y + label.cy);
    return label.x == control.x && gap >= 0 && gap <= kMostGapAbove;
}

bool LeftOnTheRow(const DialogControl& label, const DialogControl& control) {
    const int gap = control.x - (label.x + label.cx);
    const bool sameRow =
        label.y < control.y + ClosedHeight(control) && control.y < label.y + label.cy;
    return sameRow && gap >= 0 && gap <= kMostGapLeft;
}

}  // namespace

const DialogControl* LabelOf(const DialogTemplate& dialogTemplate, const DialogControl& control) {
    const DialogControl* const begin = dialogTemplate.controls;
    const DialogControl* const end = begin + dialogTemplate.controlCount;
    const auto isLabel = [](const DialogControl& c) { return c.kind == EControlKind::Label; };
    const DialogControl* above = std::find_if(
        begin, end, [&](const DialogControl& c) { return isLabel(c) && Above(c, control); });
    if (above != end) {
        return above;
    }
    const DialogControl* left = nullptr;
    for (const DialogControl* c = begin; c != end; ++c) {
        if (isLabel(*c) && LeftOnTheRow(*c, control) &&
            (left == nullptr || c->x + c->cx > left->x + left->cx)) {
            left = c;
        }
    }
    return left;
}

}  // namespace tarvik
