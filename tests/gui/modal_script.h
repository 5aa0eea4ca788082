#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "window/dialog_builder.h"

namespace tarvik::test {

// Answers the modal windows that open while a test runs, one action per
// window in the order they appear, as a user would; every message box seen
// is recorded with its caption, and a window the script did not expect is
// recorded and closed.
class CModalScript {
public:
    using Action = std::function<void(QWidget*)>;
    struct Box {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    CModalScript() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }

    CModalScript& Then(Action action) {
        m_actions.push_back(std::move(action));
        return *this;
    }
    // A message box: record it and press the button.
    CModalScript& Press(QMessageBox::StandardButton button = QMessageBox::Ok) {
        return Then([this, button](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            QVERIFY2(box != nullptr, "a message box was expected");
            m_boxes.push_back({box->windowTitle(), box->text(), box->icon()});
            box->button(button)->click();
        });
    }
    // A template dialog: type into its edits, then press a button.
    CModalScript& Fill(std::vector<std::pair<int, QString>> edits, int button = kOkId) {
        return Then([edits = std::move(edits), button](QWidget* window) {
            auto* dialog = dynamic_cast<CTemplateDialog*>(window);
            QVERIFY2(dialog != nullptr, "a dialog was expected");
            for (const auto& [id, text] : edits) {
                auto* edit = dialog->ControlAs<QLineEdit>(id);
                edit->clear();
                QTest::keyClicks(edit, text);
            }
            QTest::mouseClick(dialog->Control(button), Qt::LeftButton);
        });
    }
    // A file chooser: pick the file, or cancel with an empty path.
    CModalScript& ChooseFile(const QString& path) {
        return Then([path](QWidget* window) {
            auto* chooser = qobject_cast<QFileDialog*>(window);
            QVERIFY2(chooser != nullptr, "a file chooser was expected");
            if (path.isEmpty()) {
                chooser->reject();
                return;
            }
            // Typed into the file name box, as a technician may.
            chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog*>(chooser)->accept();  // as the Open button does
        });
    }

    // A window that runs modal under the ones the script answers, as the
    // program runs its main window: never answered.
    CModalScript& Beneath(QWidget* window) {
        m_beneath = window;
        return *this;
    }

    bool Done() const { return m_actions.empty(); }
    const std::vector<Box>& Boxes() const { return m_boxes; }
    QStringList Texts() const {
        QStringList texts;
        for (const Box& box : m_boxes) {
            texts << box.text;
        }
        return texts;
    }

private:
    void Tick() {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || window == m_last || window == m_beneath) {
            return;
        }
        m_last = window;
        if (m_actions.empty()) {
            // Not in the script: recorded and closed, so the test fails
            // instead of waiting for a click that never comes.
            auto* box = qobject_cast<QMessageBox*>(window);
            m_boxes.push_back({window->windowTitle(), box != nullptr ? box->text() : QString(),
                               box != nullptr ? box->icon() : QMessageBox::NoIcon});
            QTimer::singleShot(0, window, [window] { qobject_cast<QDialog*>(window)->reject(); });
            return;
        }
        // Run from a timer of its own: the action may open the next modal
        // window, and this tick's timer does not fire again until it returns.
        QTimer::singleShot(0, window,
                           [action = std::move(m_actions.front()), window] { action(window); });
        m_actions.pop_front();
    }

    QTimer m_timer;
    std::deque<Action> m_actions;
    QPointer<QWidget> m_last;
    QPointer<QWidget> m_beneath;
    std::vector<Box> m_boxes;
};

}  // namespace tarvik::test
