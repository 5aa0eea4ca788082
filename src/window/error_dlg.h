#pragma once

#include <QPointer>
#include <string>

#include "interfaces/error_reporter.h"
#include "window/dialog_builder.h"

namespace tarvik {

// The small modeless window in which refused command texts are reported. One
// at a time: while it is open it keeps the text it was opened with.
class CErrorDlg : public CErrorReporter {
public:
    CErrorDlg() = default;
    ~CErrorDlg() override;
    CErrorDlg(const CErrorDlg&) = delete;
    CErrorDlg& operator=(const CErrorDlg&) = delete;

    // The window the error window stands over; it goes with its owner.
    void SetOwner(QWidget* owner) { m_owner = owner; }
    void ShowError(const std::string& text) override;

    bool IsOpen() const { return m_open; }
    const std::string& Message() const { return m_message; }
    // The window while it is open.
    CTemplateDialog* Window() const { return m_window; }

private:
    QPointer<QWidget> m_owner;
    QPointer<CTemplateDialog> m_window;
    std::string m_message;
    bool m_open = false;
};

}  // namespace tarvik
