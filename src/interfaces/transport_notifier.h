#pragma once

#include "interfaces/message_boxes.h"
#include "interfaces/trace_log.h"

namespace tarvik {

// What the USB transport needs from the front end to tell the user and the
// developer what happened: message boxes, traces and the exclamation sound.
class CTransportNotifier : public CMessageBoxes, public CTraceLog {
public:
    // The exclamation sound; called on the window thread only.
    virtual void Beep() = 0;
};

}  // namespace tarvik
