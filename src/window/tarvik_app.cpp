#include "window/tarvik_app.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "frontend/device_options.h"
#include "frontend/platforms.h"
#include "window/dialog_builder.h"
#include "window/error_dlg.h"
#include "window/message_kinds.h"
#include "window/tarvik_dlg.h"

namespace tarvik {
namespace {

constexpr int kExitUsage = 2;

// Before the window exists a refusal still goes to a technician who may not
// see a terminal.
int Refuse(const std::string& text) {
    std::cerr << text << '\n';
    QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationName),
                          QString::fromStdString(text));
    return kExitUsage;
}

}  // namespace

CTarvikApp::CTarvikApp(int& argc, char** argv) : QApplication(argc, argv) {
    setFont(DialogFont());
}

std::optional<int> ParseWindowOptions(int argc, char** argv, frontend::DeviceOptions& options) {
    CLI::App command("Service tool for the Wardpost event counter: the window.", "tarvik");
    command.set_version_flag("--version", std::string("tarvik ") + TARVIK_VERSION);
    frontend::AddDeviceOptions(command, options);
    frontend::TakeLastOfRepeatedOptions(command);
    try {
        command.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << command.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& wrong) {
        std::cerr << wrong.what() << "; see tarvik --help\n";
        return kExitUsage;
    }
    return std::nullopt;
}

int CTarvikApp::Run(frontend::DeviceOptions options) {
    std::string error;
    if (!frontend::ReadEnvironment(options, error)) {
        return Refuse(error);
    }
    for (const std::string& warning : options.warnings) {
        std::cerr << warning << '\n';
    }
    std::optional<history::CHistoryLocation> historyAt;
    if (!history::ChooseHistoryLocation(options.history, options.noHistory, std::getenv, historyAt,
                                        error)) {
        return Refuse(error);
    }
    // A history's warning, and why a replay ended, go to standard error and,
    // while there is one, to the window, in a message of its own once the
    // step that wrote (the request, for a replay) has returned; the device
    // work goes on.
    // One that comes before the window is shown once it is open.
    QPointer<CTarvikDlg> shownIn;
    std::vector<std::string> beforeWindow;
    const auto warn = [&shownIn, &beforeWindow](const std::string& text) {
        std::cerr << text << '\n';
        if (shownIn) {
            QTimer::singleShot(0, shownIn, [&shownIn, text] { shownIn->ShowMessage(text); });
        } else {
            beforeWindow.push_back(text);
        }
    };
    auto platform = frontend::CreatePlatform(options, error, warn);
    if (!platform) {
        return Refuse(error);
    }
    if (historyAt) {
        m_history = history::CSessionHistory::Open(
            *historyAt, history::LocalRecordingContext(TARVIK_VERSION), warn);
    }
    {
        // Lives as long as the program, beside the main window.
        CErrorDlg errorWindow;
        CTarvikDlg window(std::move(platform), frontend::SettingsFrom(options), errorWindow);
        shownIn = &window;
        if (!window.OpenHint().empty()) {
            QTimer::singleShot(0, &window, [&window] { window.ShowMessage(window.OpenHint()); });
        }
        for (const std::string& text : beforeWindow) {
            QTimer::singleShot(0, &window, [&window, text] { window.ShowMessage(text); });
        }
        if (m_history) {
            m_history->Record(window.Session());
        }
        window.SetHistory(HistoryQueries());
        window.exec();
        // The History window reads no more from a history about to go.
        window.SetHistory(nullptr);
    }
    // The last records are written, or their loss told, once the window and
    // its session are gone.
    m_history.reset();
    return 0;
}

history::CHistoryQueries* CTarvikApp::HistoryQueries() {
    return m_history ? &m_history->Store() : nullptr;
}

}  // namespace tarvik
