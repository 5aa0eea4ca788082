#pragma once

#include <QKeySequence>
#include <QPointer>
#include <memory>
#include <string>

#include "app/session_host.h"
#include "app/tarvik_session.h"
#include "history/history_queries.h"
#include "interfaces/settings.h"
#include "loop/session_runtime.h"
#include "usb/hid_platform.h"
#include "window/dialog_builder.h"
#include "window/error_dlg.h"
#include "window/history_window.h"
#include "window/message_box_queue.h"
#include "window/progress_dlg.h"
#include "window/service_visit_dlg.h"
#include "window/settings_comparison.h"
#include "window/status_line_view.h"

class QPushButton;

namespace tarvik {

// The main window: the controls of the device's fields and the buttons of the
// user commands, in front of a session that does all the work. It owns the
// runtime the session runs on, and is its host.
class CTarvikDlg : public CTemplateDialog, public CSessionHost {
public:
    CTarvikDlg(std::unique_ptr<CHidPlatform> platform, const CSettings& settings,
               CErrorDlg& errorWindow);
    ~CTarvikDlg() override;

    CTarvikSession& Session() { return m_runtime.Session(); }
    CProgressDlg& ReadoutProgress() { return m_readoutProgress; }
    CProgressDlg& UpdateProgress() { return m_updateProgress; }
    // Why the device found at start could not be opened (missing access
    // rights, for example); empty when it opened or none was found.
    const std::string& OpenHint() const { return m_openHint; }
    const CStatusLineView& StatusLine() const { return *m_statusLine; }
    void ShowAboutBox();

    // The history the History window reads; none: the window says that this
    // run keeps none. Outlives the window.
    void SetHistory(history::CHistoryQueries* queries);
    // Opens the History window, or brings it to the front read again, on the
    // device the fields show.
    void ShowHistory();
    // Opens the Service visit window, or brings it to the front as it was.
    void ShowServiceVisit();
    // The Service visit window once it has been opened.
    CServiceVisitDlg* ServiceVisitWindow() const { return m_visitWindow; }

    // CSessionHost
    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& text, const std::string& caption) override;
    void Beep() override;
    void ShowError(const std::string& text) override;
    void Trace(const std::string& line) override;
    void FieldsToControls() override;
    bool ControlsToFields() override;
    void SetBlinkFieldsEditable(bool editable) override;
    bool RunPasswordDialog(const PasswordCheck& check) override;
    bool RunChangePasswordDialog(const NewPasswordCheck& check, std::string& newPassword) override;
    void ShowProgressWindow(EProgressWindow window) override;
    void CloseProgressWindow(EProgressWindow window) override;
    void SetProgress(EProgressWindow window, int percent) override;
    void SetProgressText(EProgressWindow window, const std::string& text) override;
    bool ChooseModificationFile(std::string& path) override;
    bool RunUpdateDialog(CUpdateDialogValues& values) override;
    void StartTimer(int id, std::uint32_t periodMs) override;
    void StopTimer(int id) override;
    std::tm LocalTime() override;
    void ShowStatus(const CSessionStatus& status) override;

protected:
    // Enter where no push button has the focus: take the controls, and end
    // the program if they all could be taken; while a sequence runs, end it
    // only after a confirmation, without taking the controls.
    void OnOK() override;
    // Escape, Quit and the close box: end the program, after a confirmation
    // while a sequence runs.
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ConnectCommands();
    void AddAboutMenuItem();
    // A command the template has no control for, offered as an item of the
    // context menu and as a button placed in dialog units, after `before` in
    // the tab order; the button.
    struct CWindowChoice {
        const char* menuText;
        const char* buttonText;
        const char* accessibleName;
        const char* toolTip;
        int x;
        int y;
        int width;
        QKeySequence shortcut = {};
    };
    QPushButton* AddChoice(const CWindowChoice& choice, void (CTarvikDlg::*command)(),
                           QWidget* before);
    // The readout folder's choice, beside the Events group.
    QPushButton* AddReadoutFolderChoice();
    void ChooseReadoutFolder();
    // The history's choice, with its shortcut: the button offers the
    // history of a device after its login when the history knows it.
    QPushButton* AddHistoryChoice(QWidget* before);
    void OfferHistoryOf(const std::string& serial);
    // The choice that loads a settings template into the Features group's
    // controls, its button in the group.
    QPushButton* AddTemplateChoice(QWidget* before);
    // Only after a login: the chosen template's values go into the controls,
    // and those that differ from the device are marked, to be written by Set.
    void LoadSettingsTemplate();
    // Marks the Features group's controls that differ from the device.
    void MarkDifferingSettings();
    // The service visit's choice, its button under the command buttons.
    void AddServiceVisitChoice(QWidget* before);
    // The PC time button: the clock controls take the PC's local time, to be
    // sent with Set; nothing is sent now.
    void ShowPcTime();
    CProgressDlg& Progress(EProgressWindow window);
    // True when the program may end now: nothing runs, or the technician
    // confirmed what quitting leaves behind and the sequence has been ended.
    bool MayQuit();

    CErrorDlg& m_errorWindow;
    // Told by the session from its start on.
    CStatusLineView* m_statusLine;
    CProgressDlg m_readoutProgress;
    CProgressDlg m_updateProgress;
    CSessionRuntime m_runtime;
    std::string m_openHint;
    CMessageBoxQueue m_messageBoxes;
    history::CHistoryQueries* m_history = nullptr;
    QPushButton* m_historyButton = nullptr;
    // The device whose login the button last offered the history of.
    std::string m_historyOfferedFor;
    QPointer<CHistoryWindow> m_historyWindow;
    CSettingsComparison m_settingsComparison{*this};
    QPointer<CServiceVisitDlg> m_visitWindow;
};

}  // namespace tarvik
