#pragma once

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/session_host.h"
#include "interfaces/timers.h"

namespace tarvik::cli {

// What the technician gave on the command line in place of the window's
// dialogs and controls.
struct ConsoleAnswers {
    bool confirm = false;                 // --yes
    std::optional<std::string> password;  // --password
    std::optional<std::string> newPassword;
    std::optional<std::string> modificationFile;
    std::optional<CUpdateDialogValues> update;
    bool mayPrompt = false;  // a technician at a terminal may be asked for a password
};

// The window's part played on a terminal: message boxes go to standard error
// as they occur and dialogs are answered from the command line. It has no
// controls: commands take their input from the command line as values.
class CConsoleHost : public CSessionHost {
public:
    CConsoleHost(std::ostream& err, ConsoleAnswers answers, bool verbose, bool progressBar);

    // The event loop that keeps the session's timers.
    void UseTimers(CTimers& timers) { m_timers = &timers; }
    // Every text shown to the technician, in order.
    const std::vector<std::string>& Messages() const { return m_messages; }

    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& text, const std::string& caption) override;
    void Beep() override {}
    void ShowError(const std::string& text) override;
    void FieldsToControls() override {}
    bool ControlsToFields() override { return true; }
    void SetBlinkFieldsEditable(bool) override {}
    bool RunPasswordDialog(const PasswordCheck& check) override;
    bool RunChangePasswordDialog(const NewPasswordCheck& check, std::string& newPassword) override;
    void ShowProgressWindow(EProgressWindow window) override;
    void CloseProgressWindow(EProgressWindow window) override;
    void SetProgress(EProgressWindow window, int percent) override;
    void SetProgressText(EProgressWindow window, const std::string& text) override;
    bool ChooseModificationFile(std::string& path) override;
    bool RunUpdateDialog(CUpdateDialogValues& values) override;
    void StartTimer(int id, std::uint32_t periodMs) override { m_timers->StartTimer(id, periodMs); }
    void StopTimer(int id) override { m_timers->StopTimer(id); }
    std::tm LocalTime() override;
    void Trace(const std::string& line) override;
    // The command line says what it did in its own words when it is done.
    void ShowStatus(const CSessionStatus&) override {}

private:
    // With m_outputLock held.
    void DrawProgressLine();
    void EndProgressLine();

    std::ostream& m_err;
    CTimers* m_timers = nullptr;
    // Taken for every write to m_err and the state of its lines: the
    // receive thread traces while the main thread reports.
    std::mutex m_outputLock;
    ConsoleAnswers m_answers;
    bool m_verbose;
    bool m_progressBar;
    bool m_progressLineOpen = false;
    // What the progress line shows: the bar's percentage and the words beside it.
    int m_progressPercent = 0;
    std::string m_progressText;
    // How wide the progress line was last drawn, to blank a longer one.
    std::size_t m_progressLineWidth = 0;
    std::vector<std::string> m_messages;
};

}  // namespace tarvik::cli
