#pragma once

#include <cstdint>

#include "engine/step_context.h"
#include "protocol/message_frame.h"
#include "protocol/message_id.h"

namespace tarvik {

// True when the message carries the id of the command the step sent. Any
// other message is not that command's answer, however it reads: the user is
// told with the refusal text and the handler ends the sequence.
inline bool RequireAnswerId(CStepContext& context, const CTstMsg& message, EMessageId id,
                            const char* refusal) {
    if (message.MessageId() == IdByte(id)) {
        return true;
    }
    context.Messages().ShowMessage(refusal);
    return false;
}

}  // namespace tarvik
