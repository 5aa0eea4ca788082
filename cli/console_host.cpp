/*
 * Plays the session host on a terminal. Messages and traces go to the error stream, and
 * confirmations and dialogs are answered from ConsoleAnswers or, for passwords, a terminal prompt.
 * Progress is a single bar redrawn in place. Every write to m_err happens under m_outputLock and
 * first ends any open progress line, so a trace from the receive thread never lands in the middle
 * of the bar. Each message and confirmation text is also kept in m_messages.
 */
#include "console_host.h"

#include "terminal.h"

#include "frontend/local_time.h"

namespace tarvik::cli {
namespace {

// Characters in the bar between the brackets: at 50 % it shows 20 '#' and 20 spaces.
constexpr int kBarWidth = 40;

}  // namespace

CConsoleHost::CConsoleHost(std::ostream& err, ConsoleAnswers answers, bool verbose,
                           bool progressBar)
    : m_err(err), m_answers(std::move(answers)), m_verbose(verbose), m_progressBar(progressBar) {}

void CConsoleHost::ShowMessage(const std::string& text) {
    const std::lock_guard<std::mutex> lock(m_outputLock);
    EndProgressLine();
    m_err << text << '\n';
    m_messages.push_back(text);
}

bool CConsoleHost::Confirm(const std::string& text, const std::string& caption) {
    const std::lock_guard<std::mutex> lock(m_outputLock);
    EndProgressLine();
    // Only --yes decides; there is no prompt here, even when one may be asked for a password.
    m_err << caption << ": " << text << '\n'
          << (m_answers.confirm ? "Confirmed by --yes.\n"
                                : "Not confirmed: give --yes to go on.\n");
    m_messages.push_back(text);
    return m_answers.confirm;
}

void CConsoleHost::ShowError(const std::string& text) {
    ShowMessage(text);
}

bool CConsoleHost::RunPasswordDialog(const PasswordCheck& check) {
    // One try: a terminal has no dialog that stays open for another.
    if (!m_answers.password && m_answers.mayPrompt) {
        bool interrupted = false;
        m_answers.password = AskSecret("Password: ", interrupted);
        if (interrupted) {
            return false;  // nothing is sent; the Ctrl-C ends the command
        }
    }
    if (!m_answers.password) {
        ShowMessage(
            "A password is needed: give it with --password-file FILE, TARVIK_PASSWORD or at "
            "the prompt on a terminal.");
        return false;
    }
    // A refused password is not asked for again; the check's result is final.
    return check(*m_answers.password);
}

bool CConsoleHost::RunChangePasswordDialog(const NewPasswordCheck& check,
                                           std::string& newPassword) {
    std::optional<std::string> typed = m_answers.newPassword;
    // A new password given on the command line stands for both entries, so the check always sees
    // two equal texts.
    std::optional<std::string> repeated = typed;
    if (!typed && m_answers.mayPrompt) {
        bool interrupted = false;
        typed = AskSecret("New password: ", interrupted);
        // Unlike the login password, what is typed here stays local, so each call prompts anew.
        repeated = typed ? AskSecret("New password again: ", interrupted) : std::nullopt;
        if (interrupted) {
            return false;  // nothing is sent; the Ctrl-C ends the command
        }
    }
    if (!typed || !repeated) {
        ShowMessage(
            "A new password is needed: give it with --new-password-file FILE, "
            "TARVIK_NEW_PASSWORD or at the prompt on a terminal.");
        return false;
    }
    if (!check(*typed, *repeated)) {
        return false;
    }
    newPassword = *typed;
    return true;
}

void CConsoleHost::ShowProgressWindow(EProgressWindow) {
    const std::lock_guard<std::mutex> lock(m_outputLock);
    // No line counts as open, so the first bar is not padded to the width of one drawn before.
    m_progressLineOpen = false;
    m_progressPercent = 0;
    m_progressText.clear();
}

void CConsoleHost::CloseProgressWindow(EProgressWindow) {
    const std::lock_guard<std::mutex> lock(m_outputLock);
    EndProgressLine();
}

void CConsoleHost::SetProgress(EProgressWindow, int percent) {
    const std::lock_guard<std::mutex> lock(m_outputLock);
    m_progressPercent = percent;
    DrawProgressLine();
}

void CConsoleHost::SetProgressText(EProgressWindow, const std::string& text) {
    const std::lock_guard<std::mutex> lock(m_outputLock);
    m_progressText = text;
    DrawProgressLine();
}

void CConsoleHost::DrawProgressLine() {
    if (!m_progressBar) {
        return;
    }
    // At 37 %: 37 * 40 / 100 = 14 '#' and 26 spaces, then "] 37 %".
    const int filled = m_progressPercent * kBarWidth / 100;
    std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " +
                       std::to_string(m_progressPercent) + " %";
    if (!m_progressText.empty()) {
        line += "  " + m_progressText;
    }
    // Drawn over the line before, which may have been longer.
    const std::size_t width = line.size();
    if (m_progressLineOpen && width < m_progressLineWidth) {
        line.append(m_progressLineWidth - width, ' ');
    }
    // The carriage return draws over the old line; the flush shows it, as no newline ends it.
    m_err << '\r' << line << std::flush;
    m_progressLineOpen = true;
    m_progressLineWidth = width;
}

void CConsoleHost::EndProgressLine() {
    if (m_progressLineOpen) {
        m_err << '\n';
        m_progressLineOpen = false;
    }
}

bool CConsoleHost::ChooseModificationFile(std::string& path) {
    if (!m_answers.modificationFile) {
        return false;
    }
    path = *m_answers.modificationFile;
    return true;
}

bool CConsoleHost::RunUpdateDialog(CUpdateDialogValues& values) {
    if (!m_answers.update) {
        return false;
    }
    values = *m_answers.update;
    return true;
}

std::tm CConsoleHost::LocalTime() {
    return frontend::LocalTimeNow();
}

void CConsoleHost::Trace(const std::string& line) {
    if (m_verbose) {
        // Some traces bring their own line end.
        const std::size_t end = line.find_last_not_of("\r\n");
        const std::lock_guard<std::mutex> lock(m_outputLock);
        EndProgressLine();
        m_err << line.substr(0, end == std::string::npos ? 0 : end + 1) << '\n';
    }
}

}  // namespace tarvik::cli
