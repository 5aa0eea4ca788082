// What the window guards against while modal windows are open and sequences
// run: a device swapped behind a question, quitting in the middle of a
// transfer, message boxes piling up, and the ways to the About box and to a
// typed boot loader password.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>
#include <tuple>

#include "app/control_ids.h"
#include "modal_script.h"
#include "window_bench.h"
#include "window_steps.h"

namespace tarvik::test {
namespace {

// The text each case of the first test expects as the script's last recorded text once the swap
// has been noticed inside a modal window.
const QString kDeviceChanged = QStringLiteral(
    "A USB device was connected while this window was open.\n"
    "Nothing was sent to it: please do a Login first.");

// Another Wardpost, with events of its own that were never read.
sim::CWardpostProfile OtherDevice() {
    // Six stored events make the swapped-in device differ in its events from one that had them
    // read or cleared, so a command that slipped through would show in its state.
    sim::CWardpostProfile profile = WithEvents(6);
    profile.serialNumber = "WD000815";
    return profile;
}

// Everything a command could change in a device.
auto DeviceState(const sim::CVirtualWardpost& d) {
    // Bundling the values into one tuple lets a single == compare them all, so a difference in
    // events, counters, parameters, password or boot loader flag fails the check.
    return std::make_tuple(d.Events(), d.Counters(), d.Parameters(), d.Password(),
                           d.InBootLoader());
}

// The technician pulls the device and plugs in another while a modal window
// is open; the window's poll timer sees it before the window closes.
void SwapDevice(CWindowBench& bench) {
    // The old device is detached before the new one is assigned in its place, so the swap passes
    // through an unplugged state.
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { d.Detach(); });
    bench.platform->WithDevice(
        [](sim::CVirtualWardpost& d) { d = sim::CVirtualWardpost(OtherDevice()); });
    // The dropped login is the sign that the poll timer saw the swap; waiting for it keeps the
    // window's input from running before the window knows.
    QVERIFY(QTest::qWaitFor([&bench] { return !bench.Session().Fields().m_loggedIn; }));
}

// Each pair is a control id and the text typed into that control's QLineEdit; OK is clicked only
// after every edit is filled.
void TypeInto(CTemplateDialog& dialog, std::vector<std::pair<int, QString>> edits) {
    for (const auto& [id, text] : edits) {
        auto* edit = dialog.ControlAs<QLineEdit>(id);
        // Clearing first makes the typed text replace any prefilled value rather than append to
        // it.
        edit->clear();
        // keyClicks sends real key events, so the edit's own handlers run as they would for a
        // technician.
        QTest::keyClicks(edit, text);
    }
    QTest::mouseClick(dialog.Control(kOkId), Qt::LeftButton);
}

QString WriteModificationFile(const CWindowBench& bench) {
    // The file goes into the bench's own files directory, so benches do not share it.
    const QString path = bench.files.filePath("changes.mod");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // One CRLF-ended line; in the first test the command must be refused after the swap, so its
    // content is never sent.
    file.write("PW 251 00 00 02 58\r\n");
    return path;
}

// Message boxes on screen now.
int OpenMessageBoxes() {
    // Counts only visible QMessageBox top-level widgets; hidden ones still in the list add
    // nothing.
    int open = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        open += qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible() ? 1 : 0;
    }
    return open;
}

}  // namespace

// QTest runs each private slot as a separate test.
class WindowGuardsTest : public QObject {
    Q_OBJECT

private slots:
    void NothingReachesADeviceThatCameDuringAModalWindow();
    void QuittingDuringAReadoutAsksFirst();
    void QuittingDuringAnUpdateSaysWhereTheDeviceIsLeft();
    void MessagesWaitForTheOpenBox();
    void AboutBoxOnF1();
    void BootLoaderPasswordCanBeShown();
};

// For each case a fresh bench logs in to the first device and runs the case's preparation. The
// script's handler then swaps the device inside the command's modal window and gives that window
// its input.
void WindowGuardsTest::NothingReachesADeviceThatCameDuringAModalWindow() {
    // Each command, with what the technician does before its modal window
    // and, once the device has been swapped, in it.
    struct Case {
        const char* name;
        int button;
        sim::CWardpostProfile first;
        std::function<void(CWindowBench&)> prepare;
        std::function<void(CWindowBench&, QWidget*)> inTheWindow;
    };
    // Same as the default profile except for parameter 0x260; only the counters clear case starts
    // from it.
    sim::CWardpostProfile noEventMemory = sim::DefaultWardpostProfile();
    noEventMemory.parameters[0x260] = 0x0007;
    // Both clear cases open a message box as their modal window and answer it with OK.
    const auto pressOk = [](CWindowBench&, QWidget* window) {
        qobject_cast<QMessageBox*>(window)->button(QMessageBox::Ok)->click();
    };
    const Case cases[] = {
        {"events clear", kClearEventsButton, sim::DefaultWardpostProfile(),
         [](CWindowBench& bench) {
             // Press is queued before the readout, and the wait holds until the session reports
             // the events read, so the clear starts from read events.
             bench.script.Press();
             bench.Click(kReadEventsButton);
             QTRY_VERIFY(bench.Idle() && bench.Session().Fields().m_eventsRead);
         },
         pressOk},
        {"counters clear", kClearCountersButton, noEventMemory, [](CWindowBench&) {}, pressOk},
        {"features set", kSetFeaturesButton, sim::DefaultWardpostProfile(),
         [](CWindowBench& bench) { bench.Control<QLineEdit>(kPulseWidthEdit)->setText("700"); },
         [](CWindowBench&, QWidget* window) {
             // The service password is typed only after the swap, so a refusal can come only from
             // the swap.
             TypeInto(*dynamic_cast<CTemplateDialog*>(window), {{kPasswordEdit, kServicePassword}});
         }},
        {"password", kPasswordButton, sim::DefaultWardpostProfile(),
         [](CWindowBench& bench) {
             // The password command's first window is filled by the script, so the swap happens in
             // the next window, where the new password is typed twice.
             bench.script.Fill({{kPasswordEdit, kServicePassword}});
         },
         [](CWindowBench&, QWidget* window) {
             TypeInto(*dynamic_cast<CTemplateDialog*>(window),
                      {{kNewPasswordEdit, "abcdefgh"}, {kConfirmPasswordEdit, "abcdefgh"}});
         }},
        {"modify", kModifyButton, sim::DefaultWardpostProfile(), [](CWindowBench&) {},
         [](CWindowBench& bench, QWidget* window) {
             // The modify command opens a QFileDialog. Its name edit is found by Qt's object name
             // "fileNameEdit" and set to a freshly written file.
             auto* chooser = qobject_cast<QFileDialog*>(window);
             chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                 ->setText(WriteModificationFile(bench));
             // Accepting through the QDialog base takes the path set in the edit without clicking
             // a button.
             static_cast<QDialog*>(chooser)->accept();
         }},
        {"update", kUpdateButton, sim::DefaultWardpostProfile(), [](CWindowBench&) {},
         [](CWindowBench& bench, QWidget* window) {
             // The default boot loader password and the image magic are given, so the inputs
             // themselves give the command no reason to refuse.
             TypeInto(*dynamic_cast<CTemplateDialog*>(window),
                      {{kUpdateFileEdit, WriteUpdateImage(bench, 1024)},
                       {kBootLoaderPasswordEdit,
                        QString::number(sim::DefaultWardpostProfile().bootLoader.bootPassword)},
                       {kMagicNumberEdit, kImageMagic}});
         }},
    };
    // The expected state comes from a fresh device built from the same profile, so after each case
    // the swapped-in device must match one that nothing touched.
    const auto untouched = DeviceState(sim::CVirtualWardpost(OtherDevice()));
    for (const Case& c : cases) {
        CWindowBench bench(c.first);
        LogIn(bench);
        c.prepare(bench);
        // Then queues the swap and input for the command's window, and Press is queued after it.
        bench.script
            .Then([&bench, &c](QWidget* window) {
                SwapDevice(bench);
                c.inTheWindow(bench, window);
            })
            .Press();
        bench.Click(c.button);
        // The case name is passed as the failure message, so a failing case can be told apart.
        QTRY_VERIFY2(bench.script.Done() && bench.Idle(), c.name);
        // Checked before back(), which must not be called on an empty list.
        QVERIFY2(!bench.script.Texts().isEmpty(), c.name);
        QCOMPARE(bench.script.Texts().back(), kDeviceChanged);
        bench.platform->WithDevice(
            [&](sim::CVirtualWardpost& d) { QVERIFY2(DeviceState(d) == untouched, c.name); });
    }
}

void WindowGuardsTest::QuittingDuringAReadoutAsksFirst() {
    // 20000 events keep the readout running long enough to try all four ways out while it is still
    // going.
    CWindowBench bench(WithEvents(20000));
    LogIn(bench);
    CModalScript& script = bench.script;
    bench.Click(kReadEventsButton);
    // Quitting is tried only once the bar has moved past zero, so every attempt falls in the
    // middle of the readout.
    QTRY_VERIFY(bench.window->ReadoutProgress().Bar()->Pos() > 0);
    // The file name is taken now, to match it in the question and in the final message.
    const QString file = QString::fromStdString(bench.Session().Fields().m_destinationFile);

    // Every way out asks, and Cancel leaves the readout running.
    const std::function<void()> waysOut[] = {
        [&] { QTest::keyClick(bench.Control(kMinutesEdit), Qt::Key_Return); },
        [&] { QTest::keyClick(bench.Control(kPulseWidthEdit), Qt::Key_Escape); },
        [&] { bench.Click(kCancelId); },
        [&] { bench.window->close(); },
    };
    // Each way out gets its own handler, which records the question and answers Cancel.
    for (const auto& quit : waysOut) {
        QString asked;
        script.Then([&asked](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            QVERIFY(box != nullptr);
            asked = box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        quit();
        QTRY_VERIFY(!asked.isEmpty());
        QCOMPARE(asked, "An events readout is running.\nIf you quit now, the readout file " + file +
                            " holds only the events read so far.\nDo you want to quit anyway?");
        // A visible window and a busy bench after Cancel show that the readout went on.
        QVERIFY(bench.window->isVisible());
        QVERIFY(!bench.Idle());
    }

    // Going on ends the readout through its normal end, then the program.
    script.Then([](QWidget* window) {
        qobject_cast<QMessageBox*>(window)->button(QMessageBox::Ok)->click();
    });
    // This time the handler answers OK, so the readout ends and the window closes.
    bench.Click(kCancelId);
    QTRY_VERIFY(!bench.window->isVisible());
    QVERIFY(bench.Idle());
    QVERIFY(!bench.window->ReadoutProgress().IsOpen());
    QVERIFY(!bench.Session().Readout().m_readoutFile.IsOpen());
    QFile readout(bench.files.filePath(file));
    QVERIFY(readout.open(QIODevice::ReadOnly));
    const QByteArray content = readout.readAll();
    // A trailing newline shows the file was written through to a whole last line.
    QVERIFY(content.endsWith('\n'));
    // The readout never finished, so the session must not count the events as read.
    QVERIFY(!bench.Session().Fields().m_eventsRead);
    // The technician is told that the file is incomplete, and what it holds.
    const qsizetype events =
        content.count('\n') - content.left(content.indexOf("Events List:")).count('\n') - 2;
    // filter keeps the recorded texts that contain the phrase, and exactly one must.
    const QStringList incomplete = script.Texts().filter(" is incomplete: it holds ");
    QCOMPARE(incomplete.size(), 1);
    QVERIFY(incomplete[0].contains(file));
    QVERIFY(incomplete[0].endsWith(" holds " + QString::number(events) + " events."));
}

void WindowGuardsTest::QuittingDuringAnUpdateSaysWhereTheDeviceIsLeft() {
    CWindowBench bench;
    LogIn(bench);
    // A 64 KiB image, far larger than the 1024 bytes in the first test, keeps the transfer going
    // while Escape is pressed.
    const QString path = WriteUpdateImage(bench, 64 * 1024);
    bench.script.Then([&](QWidget* window) {
        TypeInto(*dynamic_cast<CTemplateDialog*>(window),
                 {{kUpdateFileEdit, path},
                  {kBootLoaderPasswordEdit,
                   QString::number(sim::DefaultWardpostProfile().bootLoader.bootPassword)},
                  {kMagicNumberEdit, kImageMagic}});
    });
    bench.Click(kUpdateButton);
    // The device restarts into its boot loader first: give a loaded machine time.
    QTRY_VERIFY_WITH_TIMEOUT(
        bench.window->UpdateProgress().IsOpen() && bench.window->UpdateProgress().Bar()->Pos() > 0,
        15000);
    QString asked;
    // Answering OK quits for real, leaving the device wherever the transfer stopped.
    bench.script.Then([&asked](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        asked = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QTest::keyClick(bench.Control(kMinutesEdit), Qt::Key_Escape);
    QTRY_VERIFY(!bench.window->isVisible());
    QCOMPARE(asked,
             QString("A software update is running.\nIf you quit now, the device may be left "
                     "in its boot loader, without its software, until an update "
                     "completes.\nDo you want to quit anyway?"));
    QVERIFY(bench.Idle());
    QVERIFY(!bench.window->UpdateProgress().IsOpen());
    // After the quit, the device must still be in its boot loader.
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { QVERIFY(d.InBootLoader()); });
}

void WindowGuardsTest::MessagesWaitForTheOpenBox() {
    CWindowBench bench;
    // A device that keeps sending frames nobody asked for: one box at a time,
    // and the same text once more with how often it came.
    const auto oneBoxThenOk = [](QWidget* window) {
        // The count is taken before OK is clicked, so it counts the box under test along with any
        // others open.
        const int open = OpenMessageBoxes();
        qobject_cast<QMessageBox*>(window)->button(QMessageBox::Ok)->click();
        QCOMPARE(open, 1);
    };
    QStringList shown;
    bench.script.Then([&](QWidget* window) {
        shown << qobject_cast<QMessageBox*>(window)->text();
        // What comes while this box is open waits for its OK.
        for (const char* text : {"second", "third", "second", "second"}) {
            bench.window->ShowMessage(text);
        }
        oneBoxThenOk(window);
    });
    // Two more handlers, one each for the merged "second" and for "third".
    for (int i = 0; i < 2; ++i) {
        bench.script.Then([&](QWidget* window) {
            shown << qobject_cast<QMessageBox*>(window)->text();
            oneBoxThenOk(window);
        });
    }
    bench.window->ShowMessage("first");
    // Checked without waiting: all three boxes have been shown and closed by the time ShowMessage
    // returns.
    QVERIFY(bench.script.Done());
    QCOMPARE(shown,
             (QStringList{"first", "second\nIt came 3 times while an earlier message was shown.",
                          "third"}));

    // The same from the device itself: every frame is told of, in one box at
    // a time, however many came while one was open.
    int told = 0;
    // Six handlers are queued, one per frame, though merged boxes may need fewer; told sums the
    // frames reported.
    for (int i = 0; i < 6; ++i) {
        bench.script.Then([&](QWidget* window) {
            const QString text = qobject_cast<QMessageBox*>(window)->text();
            QVERIFY(text.startsWith("Spontaneous response received\n"));
            const QRegularExpressionMatch times =
                QRegularExpression("\nIt came (\\d+) times").match(text);
            // A box without a count stands for one frame. For example, one plain box and one
            // saying "It came 5 times" add up to 6.
            told += times.hasMatch() ? times.captured(1).toInt() : 1;
            oneBoxThenOk(window);
        });
    }
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) {
        for (int i = 0; i < 6; ++i) {
            // Six unrequested frames with an empty payload, sent back to back.
            d.SendSpontaneous(0x12, {});
        }
    });
    // The frames reach the window through the event loop, so the total is waited for.
    QTRY_COMPARE(told, 6);
}

void WindowGuardsTest::AboutBoxOnF1() {
    CWindowBench bench;
    // The window's tooltip names F1 as its key.
    QVERIFY(bench.window->toolTip().contains("F1"));
    QString shown;
    bench.script.Then([&](QWidget* window) {
        shown = window->windowTitle();
        QTest::mouseClick(dynamic_cast<CTemplateDialog*>(window)->Control(kOkId), Qt::LeftButton);
    });
    // The window must be active before the key is sent, or F1 may not reach it.
    bench.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    // From an edit, whose own context menu hides the window's.
    bench.Control(kPulseWidthEdit)->setFocus();
    // F1 goes to the edit that has focus, not to the window itself.
    QTest::keyClick(bench.Control(kPulseWidthEdit), Qt::Key_F1);
    QTRY_COMPARE(shown, QString("About Tarvik"));
}

void WindowGuardsTest::BootLoaderPasswordCanBeShown() {
    CWindowBench bench;
    LogIn(bench);
    QString text;
    // The echo mode is recorded before and after each click on the checkbox.
    std::vector<QLineEdit::EchoMode> modes;
    bench.script.Then([&](QWidget* window) {
        auto* dialog = dynamic_cast<CTemplateDialog*>(window);
        auto* password = dialog->ControlAs<QLineEdit>(kBootLoaderPasswordEdit);
        modes.push_back(password->echoMode());
        // Without the checkbox, only one mode is recorded and the comparison below fails.
        if (auto* show = dialog->ControlAs<QCheckBox>(kShowPasswordBox)) {
            text = show->text();
            // Two clicks: the first shows the password, the second hides it again.
            for (int click = 0; click < 2; ++click) {
                QTest::mouseClick(show, Qt::LeftButton);
                modes.push_back(password->echoMode());
            }
        }
        // Cancel closes the dialog without starting an update.
        QTest::mouseClick(dialog->Control(kCancelId), Qt::LeftButton);
    });
    bench.Click(kUpdateButton);
    // The whole dialog has run by the time Click returns, so no wait is needed.
    QVERIFY(bench.script.Done());
    QCOMPARE(text, QString("Show"));
    QCOMPARE(modes, (std::vector<QLineEdit::EchoMode>{QLineEdit::Password, QLineEdit::Normal,
                                                      QLineEdit::Password}));
}

}  // namespace tarvik::test

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(tarvik::test::WindowGuardsTest)
#include "window_guards_test.moc"
