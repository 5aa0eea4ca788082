#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli_options.h"

namespace tarvik {
class CTarvikSession;
}

namespace tarvik::cli {

// The device history that records one run of a device command: opened before
// the device work starts, so that a slow or locked history never holds it up
// in the middle, and kept until the session it records has gone. What the
// history says goes to `warn`, beside the device's messages and not among
// them, and never changes the command's output or result.
class CHistoryRecording {
public:
    CHistoryRecording();
    ~CHistoryRecording();
    CHistoryRecording(const CHistoryRecording&) = delete;
    CHistoryRecording& operator=(const CHistoryRecording&) = delete;

    // Opens the history that --history or TARVIK_HISTORY names, else the
    // default one, unless --no-history. False, with a text for the
    // technician, when what is named is no history.
    bool Open(const GlobalOptions& options, std::function<void(const std::string&)> warn,
              std::string& error);
    // Records what the session does from now on, when a history is open.
    void Record(CTarvikSession& session);

private:
    struct Opened;
    std::unique_ptr<Opened> m_opened;
};

}  // namespace tarvik::cli
