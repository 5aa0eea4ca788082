// The window's message boxes as a technician meets them: the application's
// name as caption (the two clear confirmations keep their own) and an icon
// that says whether something went well, was refused, failed or is asked;
// and file choosers that say what they choose.
#include <QFileDialog>
#include <QtTest>

#include "app/control_ids.h"
#include "modal_script.h"
#include "sim/wardpost_profile.h"
#include "window_bench.h"
#include "window_steps.h"

namespace tarvik::test {

// Qt Test object: QTEST_MAIN runs each private slot as a test function, and
// CaptionAndIconFitTheMessage runs once for every row its _data slot adds.
class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void CaptionAndIconFitTheMessage_data();
    void CaptionAndIconFitTheMessage();
    void FileChoosersSayWhatTheyChoose();
    void AHistoryThatFailsIsAWarning();
};

// Each row gives a Wardpost profile as JSON, whether to log in first, the id of the control
// clicked, how the box's text begins, and the expected caption and icon, both held as int.
void MessageBoxesTest::CaptionAndIconFitTheMessage_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");  // how the box's text begins
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    // Not logged in, so reading counters is refused before any device work starts.
    QTest::newRow("a refusal") << "{}" << false << int{kReadCountersButton}
                               << "Please do a Login first. "
                               << "Tarvik" << int{QMessageBox::Warning};
    // A battery at 15 percent makes the login itself warn.
    QTest::newRow("a low battery") << R"({"batteryPercent": 15})" << false << int{kLoginButton}
                                   << "The batteries shold be replaced !"
                                   << "Tarvik" << int{QMessageBox::Warning};
    QTest::newRow("a completion") << "{}" << true << int{kReadEventsButton}
                                  << "Events readout completed."
                                  << "Tarvik" << int{QMessageBox::Information};
    // The profile's fault makes the device answer SR with a wrong id, which the login reports in a
    // Critical box.
    QTest::newRow("a device that answers wrongly")
        << R"({"faults": [{"on": "SR", "fault": "wrong-id", "id": 17}]})" << false
        << int{kLoginButton} << "Illegal response"
        << "Tarvik" << int{QMessageBox::Critical};
    // Logged in, clearing counters first asks; this box keeps its own caption rather than the
    // application's name.
    QTest::newRow("a confirmation")
        << R"({"parameters": {"260": 7}})" << true << int{kClearCountersButton}
        << "Do you really want to clear all counters?"
        << "Clear all counters" << int{QMessageBox::Question};
}

void MessageBoxesTest::CaptionAndIconFitTheMessage() {
    QFETCH(QString, profile);
    QFETCH(bool, logIn);
    QFETCH(int, button);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    sim::CWardpostProfile device;
    std::string error;
    // A profile that does not load fails the row with the loader's own error text.
    QVERIFY2(sim::LoadWardpostProfile(profile.toStdString(), device, error), error.c_str());
    CWindowBench bench(device);
    if (logIn) {
        LogIn(bench);
    }
    // Cancel where it asks: nothing is cleared.
    bench.script.Press(icon == QMessageBox::Question ? QMessageBox::Cancel : QMessageBox::Ok);
    // The answer is queued before the click because the box may open while the click is still
    // running; the script's timer then finds it.
    bench.Click(button);
    // QTRY_VERIFY keeps the event loop turning until the box has been answered and the engine is
    // idle, or the default timeout ends.
    QTRY_VERIFY(bench.script.Done() && bench.Idle());
    // Only the first recorded box is checked; Press recorded it as it answered it.
    const CModalScript::Box& box = bench.script.Boxes().front();
    QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
    QCOMPARE(box.caption, caption);
    QCOMPARE(int{box.icon}, icon);
}

// The device work goes on: worth acting on, not a failure of the device.
void MessageBoxesTest::AHistoryThatFailsIsAWarning() {
    CWindowBench bench;
    bench.script.Press(QMessageBox::Ok);
    // ShowMessage is called directly, so no device work runs; only the icon that this kind of text
    // gets is checked.
    bench.window->ShowMessage(
        "The history at /home/tech/history.sqlite cannot be written: database is locked\n"
        "The device work goes on; its records are kept and tried again.");
    QTRY_VERIFY(bench.script.Done());
    QCOMPARE(int{bench.script.Boxes().front().icon}, int{QMessageBox::Warning});
}

void MessageBoxesTest::FileChoosersSayWhatTheyChoose() {
    CWindowBench bench;
    LogIn(bench);
    QStringList titles;
    // Shared by both choosers: it records the title and rejects, so nothing is opened. If another
    // kind of window shows, the QVERIFY2 only leaves the lambda, but the failure is still
    // recorded.
    const auto cancelChooser = [&titles](QWidget* window) {
        auto* chooser = qobject_cast<QFileDialog*>(window);
        QVERIFY2(chooser != nullptr, "a file chooser was expected");
        titles << chooser->windowTitle();
        chooser->reject();
    };
    // Modify opens its chooser directly.
    bench.script.Then(cancelChooser);
    bench.Click(kModifyButton);
    QTRY_VERIFY(bench.script.Done());
    // Update opens its dialog first; Browse opens the chooser inside it, and once the chooser is
    // cancelled the third action rejects the update dialog.
    bench.script
        .Then([](QWidget* window) {  // the update dialog: Browse
            QTest::mouseClick(dynamic_cast<CTemplateDialog*>(window)->Control(kBrowseButton),
                              Qt::LeftButton);
        })
        .Then(cancelChooser)
        .Then([](QWidget* window) { qobject_cast<QDialog*>(window)->reject(); });
    bench.Click(kUpdateButton);
    QTRY_VERIFY(bench.script.Done() && bench.Idle());
    // The titles come in click order: the modification chooser first, then the software image.
    QCOMPARE(titles, (QStringList{"Choose a modification file", "Choose a software image"}));
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::MessageBoxesTest)
#include "message_boxes_test.moc"
