#pragma once

#include <string>

namespace tarvik {

// Diagnostic lines for developers, never shown to the user.
class CTraceLog {
public:
    virtual ~CTraceLog() = default;
    // The receive thread traces too, so this must be safe to call from any thread.
    virtual void Trace(const std::string& line) = 0;
};

}  // namespace tarvik
