#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/session_host.h"

namespace tarvik::test {

// A front end for tests: records what the user would see, answers dialogs
// from scripts, and keeps timers in virtual time.
class CScriptedHost : public CSessionHost {
public:
    struct Timer {
        std::uint32_t periodMs;
        std::uint64_t dueMs;
    };

    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& text, const std::string& caption) override;
    void Beep() override { ++beeps; }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void FieldsToControls() override { ++fieldsToControls; }
    bool ControlsToFields() override;
    void SetBlinkFieldsEditable(bool editable) override { blinkFieldsEditable = editable; }
    bool RunPasswordDialog(const PasswordCheck& check) override;
    bool RunChangePasswordDialog(const NewPasswordCheck& check, std::string& newPassword) override;
    void ShowProgressWindow(EProgressWindow window) override;
    void CloseProgressWindow(EProgressWindow window) override;
    void SetProgress(EProgressWindow window, int percent) override;
    void SetProgressText(EProgressWindow window, const std::string& text) override;
    bool ChooseModificationFile(std::string& path) override;
    bool RunUpdateDialog(CUpdateDialogValues& values) override;
    void StartTimer(int id, std::uint32_t periodMs) override;
    void StopTimer(int id) override { timers.erase(id); }
    std::tm LocalTime() override { return localTime; }
    void Trace(const std::string& line) override { traces.push_back(line); }
    void ShowStatus(const CSessionStatus& status) override { statuses.push_back(status); }

    // Every text shown in a message box, in order.
    std::vector<std::string> messages;
    // (text, caption) of every confirmation asked.
    std::vector<std::pair<std::string, std::string>> confirmations;
    std::vector<std::string> errors;
    std::vector<std::string> traces;
    // Every status the status line was told, in order.
    std::vector<CSessionStatus> statuses;
    int beeps = 0;
    int fieldsToControls = 0;
    int controlsToFields = 0;
    std::optional<bool> blinkFieldsEditable;

    // Answers to confirmations; an empty script answers Cancel.
    std::deque<bool> confirmAnswers;
    // What the user types into the password dialog, one entry per OK press;
    // nothing left means the user presses Cancel.
    std::deque<std::string> typedPasswords;
    // New password and confirmation per OK press of the change dialog.
    std::deque<std::pair<std::string, std::string>> typedNewPasswords;
    // The user's edits of the controls, applied at the next ControlsToFields.
    std::function<void()> editControls;
    // A control holds what its field cannot take: the next ControlsToFields
    // fails, as the window's does after its validation message.
    bool refuseControls = false;
    // Runs inside every message box, as timer ticks do while one is open.
    std::function<void()> whileMessageShown;
    // Runs once, inside the next confirmation box or update dialog: what can
    // happen on the bus while the user reads it.
    std::function<void()> whileNextDialogShown;

    // Progress windows open now, and every percentage set, per window.
    std::map<EProgressWindow, bool> progressShown;
    std::map<EProgressWindow, std::vector<int>> progress;
    // Every text a progress window was given while open, per window.
    std::map<EProgressWindow, std::vector<std::string>> progressTexts;
    // The file the user picks in the file chooser; nothing: Cancel.
    std::optional<std::string> chosenModificationFile;
    // What the user enters in the update dialog; nothing: Cancel.
    std::optional<CUpdateDialogValues> updateDialogEntry;

    std::map<int, Timer> timers;
    std::uint64_t nowMs = 0;
    std::tm localTime{};

private:
    void RunNextDialogScript();
};

}  // namespace tarvik::test
