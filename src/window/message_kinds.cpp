#include "window/message_kinds.h"

#include <algorithm>
#include <iterator>

namespace tarvik {
namespace {

// How a text begins, and what it tells; a line added under a text (a reason,
// a hint) leaves its kind as it is.
struct MessageKindRow {
    const char* begins;
    EMessageKind kind;
};

constexpr MessageKindRow kMessageKinds[] = {
    // Done as asked, cancelling included.
    {"Events readout completed.", EMessageKind::Information},
    {"Events readout cancelled.", EMessageKind::Information},
    {"Update completed successfully", EMessageKind::Information},
    {"Update canceled", EMessageKind::Information},
    {"Modification terminated successfully", EMessageKind::Information},
    // Refused before anything was sent: something to do first, or a value to
    // enter differently.
    {"No USB device connected.", EMessageKind::Warning},
    {"A USB device was connected while this window was open.", EMessageKind::Warning},
    {"Please do a Login first. ", EMessageKind::Warning},
    {"Sequence ", EMessageKind::Warning},  // "Sequence 5 is active.": another one runs
    {"Too many days for the month", EMessageKind::Warning},
    {"The minutes range is", EMessageKind::Warning},
    {"The seconds range is", EMessageKind::Warning},
    {"You must read out and then", EMessageKind::Warning},
    {"Please read out the counters first", EMessageKind::Warning},
    {"This feature is not enabled", EMessageKind::Warning},
    {"Please do a readout before clearing", EMessageKind::Warning},
    {"The pulse width must be", EMessageKind::Warning},
    {"1 <= Sensor Blink Count", EMessageKind::Warning},
    {"100 <= Sensor Pause", EMessageKind::Warning},
    {"1 <= Key Blink Count", EMessageKind::Warning},
    {"100 <= Key Pause", EMessageKind::Warning},
    {"No sensors or a single sensor only", EMessageKind::Warning},
    {"No beacon sensor available", EMessageKind::Warning},
    {"No radar sensor available", EMessageKind::Warning},
    {"No infrared sensor available", EMessageKind::Warning},
    {"The beacon sensor is not activated", EMessageKind::Warning},
    {"You can not turn off the", EMessageKind::Warning},
    {"The update needs device software version", EMessageKind::Warning},
    {"Incorrect password!", EMessageKind::Warning},
    {"The password must be at", EMessageKind::Warning},
    {"The two passwords do not match.", EMessageKind::Warning},
    {"The password may hold only", EMessageKind::Warning},
    {"Enter no more than", EMessageKind::Warning},
    {"Enter a whole number", EMessageKind::Warning},
    // The device history cannot be opened or written; the device work goes on.
    {"The history at ", EMessageKind::Warning},
    // The device works, but not for long.
    {"Please replace the batteries", EMessageKind::Warning},
    {"The batteries shold be replaced !", EMessageKind::Warning},
};

}  // namespace

EMessageKind MessageKindOf(const std::string& text) {
    const auto row =
        std::find_if(std::begin(kMessageKinds), std::end(kMessageKinds),
                     [&text](const MessageKindRow& r) { return text.rfind(r.begins, 0) == 0; });
    return row != std::end(kMessageKinds) ? row->kind : EMessageKind::Error;
}

}  // namespace tarvik
