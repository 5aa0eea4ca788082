/*
 * Reports an error text in a modeless window built from kErrorTemplate, with at most one such
 * window open at a time. ShowError stores the text and, when no window is open, creates one over
 * the owner and shows it without taking focus. The window deletes itself when closed and clears
 * m_open through its finished signal.
 */
#include "window/error_dlg.h"

#include <QApplication>
#include <QLabel>

#include "app/control_ids.h"
#include "window/dialog_exchange.h"

namespace tarvik {
CErrorDlg::~CErrorDlg() {
    // m_window is a QPointer, so it is already null once the window has closed and deleted itself;
    // deleting null does nothing.
    delete m_window;
}

void CErrorDlg::ShowError(const std::string& text) {
    // The newest text is stored even while a window is open. The open window's label is not
    // changed.
    m_message = text;
    if (m_open) {
        return;
    }
    m_open = true;
    // A new window is built for each showing, because WA_DeleteOnClose destroys the previous one.
    m_window = new CTemplateDialog(kErrorTemplate, m_owner);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    // Reporting must not take the keyboard from the main window.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->ControlAs<QLabel>(kErrorMessageLabel)->setText(DisplayText(m_message));
    // The connection's context is the window itself, so the connection ends when the window is
    // destroyed.
    QObject::connect(m_window, &QDialog::finished, m_window, [this] { m_open = false; });
    m_window->show();
    QApplication::beep();
}

}  // namespace tarvik
