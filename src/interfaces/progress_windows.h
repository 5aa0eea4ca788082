#pragma once

#include <string>

namespace tarvik {

// The two modeless progress windows, each with a Cancel button.
enum class EProgressWindow { Readout, Update };

// Shows how far a transfer has come. The front end passes the windows' Cancel
// buttons on to whatever runs the transfer.
class CProgressWindows {
public:
    virtual ~CProgressWindows() = default;
    virtual void ShowProgressWindow(EProgressWindow window) = 0;
    virtual void CloseProgressWindow(EProgressWindow window) = 0;
    virtual void SetProgress(EProgressWindow window, int percent) = 0;
    // Says in words what the window's transfer is doing and how far it has
    // come ("Reading events: 4,200 of 20,000"); nothing while it is not open.
    virtual void SetProgressText(EProgressWindow window, const std::string& text) = 0;
};

}  // namespace tarvik
