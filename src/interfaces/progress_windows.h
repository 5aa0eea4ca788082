#pragma once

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
};

}  // namespace tarvik
