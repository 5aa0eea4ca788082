#pragma once

#include <QApplication>
#include <memory>
#include <optional>

#include "frontend/device_options.h"
#include "history/session_history.h"

namespace tarvik {

// The program: reads the options, opens the main window on the device they
// choose and runs it until it is closed.
class CTarvikApp : public QApplication {
public:
    CTarvikApp(int& argc, char** argv);

    // Opens the window on the device the options choose. The exit status: 0
    // once the window has closed, 2 when the options cannot be used.
    int Run(frontend::DeviceOptions options);

    // The history this run records into, for the windows that show it; null
    // when recording is off or the history could not be opened.
    history::CHistoryQueries* HistoryQueries();

private:
    std::unique_ptr<history::CSessionHistory> m_history;
};

// Reads the command line before any window system is needed: an exit status
// after --help, --version or a usage error, nothing when the window may open.
std::optional<int> ParseWindowOptions(int argc, char** argv, frontend::DeviceOptions& options);

}  // namespace tarvik
