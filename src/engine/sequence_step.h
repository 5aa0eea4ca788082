#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CTarvikSession;

// Fills the text to send for a step; false ends the sequence (the builder has
// told the user why, where there is anything to tell).
using CommandBuilder = bool (*)(CTarvikSession& session, std::string& commandText);
// Consumes the response to a step; false ends the sequence.
using ResponseHandler = bool (*)(CTarvikSession& session, const CTstMsg& message,
                                 const std::string& responseText);

// One step of a command sequence. The steps of a sequence follow each other in
// one array whose last step carries the end mark.
struct SequenceStep {
    bool endMark;
    std::uint8_t minSoftwareVersion;  // sent only to devices with at least this version
    const char* commandText;
    std::uint32_t timeoutMs;  // 0: no response timeout
    CommandBuilder builder;
    ResponseHandler handler;
};

constexpr int kSequenceCount = 10;
// First step of each sequence, by sequence number.
using SequenceTable = std::array<const SequenceStep*, kSequenceCount>;

enum ESequence : int {
    kLoginReadoutSequence = 0,
    kSetClockSequence = 1,
    kSetPasswordSequence = 2,
    kCountersReadoutSequence = 3,
    kClearCountersSequence = 4,
    kEventsReadoutSequence = 5,
    kClearEventsSequence = 6,
    kWriteSettingsSequence = 7,
    kModificationSequence = 8,
    kSoftwareUpdateSequence = 9,
};

}  // namespace tarvik
