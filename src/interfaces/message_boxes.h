#pragma once

#include <string>

namespace tarvik {

// Tells the user something in a modal message box with an OK button.
class CMessageBoxes {
public:
    virtual ~CMessageBoxes() = default;
    // Called on the window thread only.
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace tarvik
