#pragma once

#include <string>

namespace tarvik {

// Where the command parser reports why it refused a command text. The window
// shows it in its error window; the command line prints it.
class CErrorReporter {
public:
    virtual ~CErrorReporter() = default;
    virtual void ShowError(const std::string& text) = 0;
};

}  // namespace tarvik
