#pragma once

#include <string>

namespace tarvik {

// What the USB transport needs from the front end to tell the user and the
// developer what happened.
class CTransportNotifier {
public:
    virtual ~CTransportNotifier() = default;

    // Modal message box with an OK button; called on the window thread only.
    virtual void ShowMessage(const std::string& text) = 0;
    // The exclamation sound; called on the window thread only.
    virtual void Beep() = 0;
    // A diagnostic line for developers, never shown to the user. The receive
    // thread traces too, so this must be safe to call from any thread.
    virtual void Trace(const std::string& line) = 0;
};

}  // namespace tarvik
