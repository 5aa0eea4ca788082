/*
 * Starts the window program. Device options come first from the environment and then from the
 * command line. Help prints to stdout and exits 0. Any refusal, whether a bad environment, a
 * malformed or unknown option, or a platform that cannot be created, goes to stderr and to a
 * message box and exits 2. Otherwise the platform, the error window and the main dialog are built,
 * and the dialog runs modally until it is closed.
 */
#include "app/tarvik_app.h"

#include <QMessageBox>
#include <QTimer>
#include <iostream>
#include <string>
#include <vector>

#include "app/tarvik_dlg.h"
#include "dialogs/error_dlg.h"
#include "frontend/device_options.h"
#include "frontend/platforms.h"
#include "resources/dialog_builder.h"

namespace tarvik {
namespace {

constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    "Usage: tarvik [OPTIONS]\n"
    "Service tool for the Wardpost event counter: the window.\n"
    "\n";

// Before the window exists a refusal still goes to a technician who may not
// see a terminal.
int Refuse(const std::string& text) {
    std::cerr << text << '\n';
    QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromStdString(text));
    return kExitUsage;
}

}  // namespace

CTarvikApp::CTarvikApp(int& argc, char** argv) : QApplication(argc, argv) {
    setFont(DialogFont());
}

int CTarvikApp::Run() {
    std::vector<std::string> args;
    for (const QString& arg : arguments().mid(1)) {
        args.push_back(arg.toStdString());
    }
    frontend::DeviceOptions options;
    std::string error;
    if (!frontend::ReadEnvironment(options, error)) {
        return Refuse(error);
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Options are taken in order, so a malformed or unknown option that comes before --help
        // refuses before the help is printed.
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kHelp << frontend::kDeviceOptionsHelp;
            return 0;
        }
        switch (frontend::TakeDeviceOption(args, i, options, error)) {
            case frontend::EOptionMatch::Taken:
                break;
            case frontend::EOptionMatch::Malformed:
                return Refuse(error);
            case frontend::EOptionMatch::NotMine:
                return Refuse("Unknown option \"" + args[i] + "\"; see tarvik --help");
        }
    }
    auto platform = frontend::CreatePlatform(options, error);
    if (!platform) {
        return Refuse(error);
    }
    // Lives as long as the program, beside the main window.
    CErrorDlg errorWindow;
    // errorWindow is declared first, so it is destroyed after the main window that refers to it.
    CTarvikDlg window(std::move(platform), frontend::SettingsFrom(options), errorWindow);
    if (!window.OpenHint().empty()) {
        // A zero-delay single shot runs only once exec() has started the event loop, so the hint
        // appears over the open window.
        QTimer::singleShot(0, &window, [&window] { window.ShowMessage(window.OpenHint()); });
    }
    window.exec();
    return 0;
}

}  // namespace tarvik
