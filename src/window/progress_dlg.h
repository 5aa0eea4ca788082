#pragma once

#include <QPointer>
#include <functional>
#include <string>

#include "window/dialog_builder.h"
#include "window/text_progress_ctrl.h"

namespace tarvik {

// A modeless progress window with a text progress bar and a Cancel button:
// the readout progress window and the update progress window, which differ
// only in their templates. Cancel (the button, Esc or the close box) only
// reports the wish; the window stays until its transfer closes it.
class CProgressDlg {
public:
    CProgressDlg(const DialogTemplate& dialogTemplate, int barId, std::function<void()> onCancel);
    ~CProgressDlg();
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    // Creates and shows the window over `owner`, with the bar at 0.
    void Create(QWidget* owner);
    void Destroy();
    // Moves the bar; nothing while the window does not exist.
    void SetProgress(int percent);
    // The line under the bar; nothing while the window does not exist.
    void SetText(const std::string& text);

    bool IsOpen() const { return m_window != nullptr; }
    QDialog* Window() const { return m_window; }
    CTextProgressCtrl* Bar() const;

private:
    const DialogTemplate& m_template;
    int m_barId;
    std::function<void()> m_onCancel;
    QPointer<CTemplateDialog> m_window;
};

}  // namespace tarvik
