/*
 * A progress window that can be created and destroyed again and again around one template and one
 * cancel callback. Create replaces any window with a new one whose controls come from
 * CTextProgressCtrl. SetProgress and SetText do nothing once Destroy has cleared the pointer.
 * Cancel reaches the callback through reject, so only Destroy removes the window.
 */
#include "window/progress_dlg.h"

#include <QLabel>

#include "app/control_ids.h"

namespace tarvik {
namespace {

// Cancel, Esc and the close box all reach reject(): report, stay open.
class CProgressWindow : public CTemplateDialog {
public:
    // The factory passed to CTemplateDialog makes a CTextProgressCtrl for each control it is
    // called for.
    CProgressWindow(const DialogTemplate& dialogTemplate, QWidget* owner,
                    std::function<void()> onCancel)
        : CTemplateDialog(
              dialogTemplate, owner,
              [](const DialogControl&, QWidget* parent) { return new CTextProgressCtrl(parent); }),
          m_onCancel(std::move(onCancel)) {}

    // Overriding reject keeps the dialog from closing; it only calls the cancel callback.
    void reject() override { m_onCancel(); }

private:
    std::function<void()> m_onCancel;
};

}  // namespace

CProgressDlg::CProgressDlg(const DialogTemplate& dialogTemplate, int barId,
                           std::function<void()> onCancel)
    : m_template(dialogTemplate), m_barId(barId), m_onCancel(std::move(onCancel)) {}

// m_window is a QPointer, so if Qt deletes the window first the pointer is null and Destroy does
// nothing.
CProgressDlg::~CProgressDlg() {
    Destroy();
}

void CProgressDlg::Create(QWidget* owner) {
    // Any earlier window is removed first, so each object has at most one window.
    Destroy();
    m_window = new CProgressWindow(m_template, owner, m_onCancel);
    m_window->show();
    Bar()->SetPos(0);
}

void CProgressDlg::Destroy() {
    // Later: a transfer may end from an event the window is still handling.
    if (m_window != nullptr) {
        m_window->hide();
        m_window->deleteLater();
        // Clearing the pointer makes IsOpen false at once, although the widget lives until the
        // event loop deletes it.
        m_window = nullptr;
    }
}

void CProgressDlg::SetProgress(int percent) {
    if (IsOpen()) {
        Bar()->SetPos(percent);
    }
}

void CProgressDlg::SetText(const std::string& text) {
    if (IsOpen()) {
        static_cast<QLabel*>(m_window->Control(kProgressTextLabel))
            ->setText(QString::fromStdString(text));
    }
}

// Null when no window exists; the two setters check IsOpen first. The cast assumes that the
// control with m_barId is a CTextProgressCtrl.
CTextProgressCtrl* CProgressDlg::Bar() const {
    return m_window != nullptr ? static_cast<CTextProgressCtrl*>(m_window->Control(m_barId))
                               : nullptr;
}

}  // namespace tarvik
