#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "interfaces/error_reporter.h"
#include "interfaces/transport_notifier.h"

namespace tarvik {

// The two modeless progress windows, each with a Cancel button.
enum class EProgressWindow { Readout, Update };

// What the update dialog shows and, after OK, holds; it keeps the values of
// its last use.
struct CUpdateDialogValues {
    std::string m_updateFileName;
    std::int32_t m_bootLoaderPassword = 0;  // 0 to 2147483647
    std::int32_t m_magicNumber = 0;         // 0 to 2147483647
};

// Everything the session needs from the front end that shows it: the window
// (or the console), its dialogs and its timers. ShowError, inherited, is the
// error window in which the command parser reports; ShowMessage, Beep and
// Trace serve the USB transport as well.
class CSessionHost : public CErrorReporter, public CTransportNotifier {
public:
    // Checks a typed password; true closes the password dialog with OK.
    using PasswordCheck = std::function<bool(const std::string& typed)>;
    // Checks a new password and its confirmation; true closes the dialog with OK.
    using NewPasswordCheck =
        std::function<bool(const std::string& newPassword, const std::string& confirmation)>;

    // Modal OK/Cancel question with its own caption; true for OK.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;

    // Data exchange between the session's fields and the controls that show them.
    virtual void FieldsToControls() = 0;
    // False, after the front end's own message, when a control holds a value
    // its field cannot take.
    virtual bool ControlsToFields() = 0;
    // The four blink and pause edits are editable only for newer devices.
    virtual void SetBlinkFieldsEditable(bool editable) = 0;

    // Modal password dialog; true when it ended with OK (the check accepted).
    virtual bool RunPasswordDialog(const PasswordCheck& check) = 0;
    // Modal change-password dialog; true with the accepted new password.
    virtual bool RunChangePasswordDialog(const NewPasswordCheck& check,
                                         std::string& newPassword) = 0;

    // Progress windows. The front end passes their Cancel buttons on to
    // whatever runs the transfer.
    virtual void ShowProgressWindow(EProgressWindow window) = 0;
    virtual void CloseProgressWindow(EProgressWindow window) = 0;
    virtual void SetProgress(EProgressWindow window, int percent) = 0;

    // Modal file chooser for modification files (*.mod); true with the path.
    virtual bool ChooseModificationFile(std::string& path) = 0;
    // Modal update dialog, filled with `values`; on OK it stores what the user
    // entered there and returns true.
    virtual bool RunUpdateDialog(CUpdateDialogValues& values) = 0;

    // Periodic timers by id; starting a running timer restarts it.
    virtual void StartTimer(int id, std::uint32_t periodMs) = 0;
    virtual void StopTimer(int id) = 0;
    virtual std::tm LocalTime() = 0;
};

}  // namespace tarvik
