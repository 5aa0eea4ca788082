/*
 * Answers the session's front-end calls without a window. Each call records what a user would see,
 * takes the next scripted answer from its queue or optional, and treats a used-up script as
 * Cancel. Timers are only stored, with due times in virtual milliseconds counted from nowMs.
 */
#include "support/scripted_host.h"

namespace tarvik::test {

void CScriptedHost::ShowMessage(const std::string& text) {
    messages.push_back(text);
    if (whileMessageShown) {
        // Only the outermost box runs the script; a nested one just records.
        auto script = std::move(whileMessageShown);
        whileMessageShown = nullptr;
        script();
    }
}

void CScriptedHost::RunNextDialogScript() {
    if (whileNextDialogShown) {
        // exchange clears the hook before it runs, so it fires once even if it opens another
        // dialog.
        std::exchange(whileNextDialogShown, nullptr)();
    }
}

bool CScriptedHost::Confirm(const std::string& text, const std::string& caption) {
    confirmations.emplace_back(text, caption);
    RunNextDialogScript();
    // No scripted answer left counts as Cancel.
    if (confirmAnswers.empty()) {
        return false;
    }
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

bool CScriptedHost::ControlsToFields() {
    ++controlsToFields;
    // The edits run before the refusal is checked, so a refused call still changes the controls;
    // each of the two is used once.
    if (editControls) {
        auto edit = std::move(editControls);
        editControls = nullptr;
        edit();
    }
    if (refuseControls) {
        refuseControls = false;
        return false;
    }
    return true;
}

bool CScriptedHost::RunPasswordDialog(const PasswordCheck& check) {
    // Entries are tried in order until the check accepts one; each rejected entry is used up, like
    // a wrong password typed and OK pressed.
    while (!typedPasswords.empty()) {
        const std::string typed = typedPasswords.front();
        typedPasswords.pop_front();
        if (check(typed)) {
            return true;
        }
    }
    return false;
}

bool CScriptedHost::RunChangePasswordDialog(const NewPasswordCheck& check,
                                            std::string& newPassword) {
    while (!typedNewPasswords.empty()) {
        const auto [typed, confirmation] = typedNewPasswords.front();
        typedNewPasswords.pop_front();
        if (check(typed, confirmation)) {
            newPassword = typed;
            return true;
        }
    }
    return false;
}

void CScriptedHost::ShowProgressWindow(EProgressWindow window) {
    progressShown[window] = true;
}

void CScriptedHost::CloseProgressWindow(EProgressWindow window) {
    progressShown[window] = false;
}

// Looking up a window that was never shown adds it as closed, so its percentages are dropped.
void CScriptedHost::SetProgress(EProgressWindow window, int percent) {
    // A window that does not exist ignores its progress.
    if (progressShown[window]) {
        progress[window].push_back(percent);
    }
}

void CScriptedHost::SetProgressText(EProgressWindow window, const std::string& text) {
    if (progressShown[window]) {
        progressTexts[window].push_back(text);
    }
}

bool CScriptedHost::ChooseModificationFile(std::string& path) {
    if (!chosenModificationFile) {
        return false;
    }
    path = *chosenModificationFile;
    return true;
}

bool CScriptedHost::RunUpdateDialog(CUpdateDialogValues& values) {
    RunNextDialogScript();
    if (!updateDialogEntry) {
        return false;
    }
    values = *updateDialogEntry;
    return true;
}

void CScriptedHost::StartTimer(int id, std::uint32_t periodMs) {
    // Restarting a timer replaces it; with nowMs at 1000 and a 250 ms period, it falls due at
    // 1250.
    timers[id] = Timer{periodMs, nowMs + periodMs};
}

}  // namespace tarvik::test
