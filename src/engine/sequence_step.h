#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/message_frame.h"

namespace tarvik {

class CStepContext;

// Fills the text to send for a step; false ends the sequence (the builder has
// told the user why, where there is anything to tell).
using CommandBuilder = std::function<bool(CStepContext& context, std::string& commandText)>;
// Consumes the response to a step; false ends the sequence. The handler of an
// end-mark step runs when the sequence completes; its result says whether
// reaching the end counts as success.
using ResponseHandler = std::function<bool(CStepContext& context, const CTstMsg& message,
                                           const std::string& responseText)>;

// One step of a command sequence. The steps of a sequence follow each other;
// the last one carries the end mark.
struct SequenceStep {
    bool endMark;
    std::uint8_t minSoftwareVersion;  // sent only to devices with at least this version
    const char* commandText;
    std::uint32_t timeoutMs;  // 0: no response timeout
    CommandBuilder builder;   // empty: the command text is sent as it is
    ResponseHandler handler;  // empty: any recognised response will do
};

using CSteps = std::vector<SequenceStep>;

// Builders and handlers are plain functions of the state they work on; these
// bind one to its state for a step table.
template <class State>
CommandBuilder Bound(bool (*build)(State&, CStepContext&, std::string&), State& state) {
    return [build, &state](CStepContext& context, std::string& commandText) {
        return build(state, context, commandText);
    };
}

template <class State>
ResponseHandler Bound(bool (*handle)(State&, CStepContext&, const CTstMsg&, const std::string&),
                      State& state) {
    return
        [handle, &state](CStepContext& context, const CTstMsg& message, const std::string& text) {
            return handle(state, context, message, text);
        };
}

}  // namespace tarvik
