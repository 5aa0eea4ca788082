#pragma once

#include <QApplication>

namespace tarvik {

// The program: reads the options, opens the main window on the device they
// choose and runs it until it is closed.
class CTarvikApp : public QApplication {
public:
    CTarvikApp(int& argc, char** argv);

    // The exit status: 0 once the window has closed, 2 for a usage error.
    int Run();
};

}  // namespace tarvik
