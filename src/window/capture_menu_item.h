#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "capture/capturing_platform.h"

class QAction;
class QWidget;

namespace tarvik {

// The context menu's "Capture to file…": asks for a new file and writes the
// device's reports into it from now on; while it does, the item reads "Stop
// capture" and stops it. A capture whose file cannot be written stops by
// itself, and the window says why.
class CCaptureMenuItem : public QObject {
public:
    // The item goes into `window`'s actions; `platform` outlives it.
    CCaptureMenuItem(QWidget& window, capture::CCapturingPlatform& platform,
                     std::function<void(const std::string&)> showMessage);

    QAction& Action() const { return *m_action; }

private:
    void Choose();
    // The item's text for whether a capture runs.
    void ShowState();
    void ShowFailure();

    QWidget& m_window;
    capture::CCapturingPlatform& m_platform;
    std::function<void(const std::string&)> m_showMessage;
    QAction* m_action;
};

}  // namespace tarvik
