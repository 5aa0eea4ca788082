/*
 * Keeps one context-menu action in step with the capturing platform. Triggering it either stops a
 * running capture, or asks for a file and starts one, and the item's text is refreshed after each
 * change. Failures come through the platform's callback, which may run off the GUI thread. They
 * are posted back to this object, which then refreshes the text and shows the message.
 */
#include "window/capture_menu_item.h"

#include <QAction>
#include <QFileDialog>
#include <QWidget>

#include "window/readout_folder.h"

namespace tarvik {
namespace {

constexpr char kStartText[] = "Capture to file\u2026";
constexpr char kStopText[] = "Stop capture";

}  // namespace

CCaptureMenuItem::CCaptureMenuItem(QWidget& window, capture::CCapturingPlatform& platform,
                                   std::function<void(const std::string&)> showMessage)
    : QObject(&window),
      m_window(window),
      m_platform(platform),
      m_showMessage(std::move(showMessage)),
      m_action(new QAction(&window)) {
    connect(m_action, &QAction::triggered, this, &CCaptureMenuItem::Choose);
    window.addAction(m_action);
    // The report that could not be written may come from the receive thread.
    m_platform.OnFailure([this] {
        // The queued call runs on this object's thread, and Qt drops it if this object is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { ShowFailure(); }, Qt::QueuedConnection);
    });
    ShowState();
}

void CCaptureMenuItem::Choose() {
    if (m_platform.Capturing()) {
        m_platform.StopCapture();
        ShowState();
        return;
    }
    QFileDialog chooser(&m_window, QStringLiteral("Capture to file"), QString(),
                        QStringLiteral("USB captures (*.pcapng)"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(QStringLiteral("pcapng"));
    // An existing file is refused with the capture's own words.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog, or one that selected no file, leaves the platform untouched.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return;
    }
    std::string error;
    std::unique_ptr<capture::CCaptureWriter> writer =
        capture::CCaptureWriter::Create(PathForFiles(chooser.selectedFiles().front()), error);
    // Create's own error text is shown as it is, and no capture starts.
    if (!writer) {
        m_showMessage(error);
        return;
    }
    m_platform.StartCapture(std::move(writer));
    ShowState();
}

void CCaptureMenuItem::ShowState() {
    m_action->setText(QString::fromUtf8(m_platform.Capturing() ? kStopText : kStartText));
}

void CCaptureMenuItem::ShowFailure() {
    ShowState();
    // An empty failure text means there is nothing to show; only the item's text is refreshed.
    if (const std::string failure = m_platform.TakeFailure(); !failure.empty()) {
        m_showMessage(failure);
    }
}

}  // namespace tarvik
