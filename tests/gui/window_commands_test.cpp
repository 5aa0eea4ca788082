// Every command of the main window clicked through on the virtual Wardpost,
// with its dialogs, progress windows and the device's answers.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "app/control_ids.h"
#include "modal_script.h"
#include "window/update_dlg.h"
#include "window_bench.h"
#include "window_steps.h"

namespace tarvik::test {
namespace {

// Returns bare file names, not paths, so callers join them with bench.files.filePath. CWindowBench
// points the session's readout directory at this temporary directory, and the tests that call this
// write no other file there, so in those tests every entry is a readout file and front() is the
// one the last readout made.
QStringList ReadoutFiles(const CWindowBench& bench) {
    return QDir(bench.files.path()).entryList(QDir::Files);
}

// The line under a progress window's bar; empty once the window has gone.
QString ProgressText(const CProgressDlg& progress) {
    // The cast yields null when the progress window is gone or is not a template dialog; the empty
    // string returned then fails the regular expressions below, so a QTRY poll just tries again
    // instead of dereferencing null.
    const auto* window = dynamic_cast<const CTemplateDialog*>(progress.Window());
    return window != nullptr ? window->ControlAs<QLabel>(kProgressTextLabel)->text() : QString();
}

}  // namespace

// Each slot builds its own CWindowBench, with a fresh window, simulated device and temporary
// directory, so no state carries from one test to the next.
class WindowCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void LoginFillsEveryField();
    void CountersReadoutAndClear();
    void EventsReadoutShowsProgressAndCancels();
    void EventsReadoutCompletesAndClosesItsWindow();
    void UnplugDuringReadoutLeavesAUsableWindow();
    void ClockSetReachesTheDevice();
    void FeaturesSetAsksForThePasswordOnce();
    void PasswordChange();
    void ModificationFile();
    void UpdateWithItsProgressWindow();
    void UpdateDialogRefusesABadNumberAndItsCancelStartsNothing();
    void UpdateBeforeLoginIsRefused();
    void UpdateThatFailsInTheBootLoaderSaysHowToRecover();
    void UpdateDialogShowsTheImageHeaderAndTakesAHexadecimalMagicNumber();
    void UpdateOfAnImageForOtherHardwareIsRefusedBeforeTheDeviceIsTouched();
    void UpdateWhoseDeviceLeavesTheBusMidTransferSendsTheWholeImageAgain();
    void DeviceInItsBootLoaderIsUpdatedAfterTheQuestion();
    void CancelInThePasswordDialogWritesNothing();
};

// Every expected value below comes from sim::DefaultWardpostProfile, which the bench uses when
// given no profile.
void WindowCommandsTest::LoginFillsEveryField() {
    CWindowBench bench;
    LogIn(bench);
    // The formats are part of what is checked: versions as 0x plus two hex digits, the voltage
    // with three decimals and a unit, the level with a percent sign. The total is the sum of the
    // eight counters: 70123+842+377+1096+41+12+3+7 = 72501.
    const std::map<int, QString> texts = {{kSerialNumberEdit, "WD004711"},
                                          {kSoftwareVersionEdit, "0x05"},
                                          {kHardwareVersionEdit, "0x02"},
                                          {kBatteryVoltageEdit, "3.456 V"},
                                          {kBatteryLevelEdit, "85 %"},
                                          {kMinutesEdit, "45"},
                                          {kBeaconsEdit, "70123"},
                                          {kRadarEdit, "842"},
                                          {kInfraredEdit, "377"},
                                          {kSensorEdit, "1096"},
                                          {kKeyEdit, "41"},
                                          {kCoverEdit, "12"},
                                          {kDummyEdit, "3"},
                                          {kOthersEdit, "7"},
                                          {kTotalEdit, "72501"},
                                          {kPulseWidthEdit, "1000"},
                                          {kSensorBlinkCountEdit, "3"},
                                          {kSensorPauseEdit, "500"},
                                          {kKeyBlinkCountEdit, "2"},
                                          {kKeyBlinkPauseEdit, "400"}};
    // std::map visits the ids in ascending order, so a failure names the lowest id whose text
    // differs.
    for (const auto& [id, text] : texts) {
        QCOMPARE(bench.Control<QLineEdit>(id)->text(), text);
    }
    // The full path: the readout folder, then the file's name.
    QVERIFY(bench.Control<QLineEdit>(kDestinationFileEdit)
                ->text()
                .startsWith(bench.files.path() + "/WD004711_"));
    // The combo boxes show the device clock that the login read, not the PC's clock.
    QCOMPARE(bench.Control<QComboBox>(kYearCombo)->currentText(), QString("2024"));
    QCOMPARE(bench.Control<QComboBox>(kMonthCombo)->currentText(), QString("January"));
    QCOMPARE(bench.Control<QComboBox>(kDateCombo)->currentText(), QString("31"));
    QCOMPARE(bench.Control<QComboBox>(kHourCombo)->currentText(), QString("15"));
    // These are the features the default device reports as switched on.
    for (int id : {kBeaconSensorBox, kRadarSensorBox, kInfraredSensorBox, kEventsReadoutBox}) {
        QVERIFY(bench.Control<QCheckBox>(id)->isChecked());
    }
    // After a login the pattern parameters are editable, not read-only.
    for (int id :
         {kSensorBlinkCountEdit, kSensorPauseEdit, kKeyBlinkCountEdit, kKeyBlinkPauseEdit}) {
        QVERIFY(!bench.Control<QLineEdit>(id)->isReadOnly());
    }
}

// The profile is a copy; the bench takes it by value, so changing it here alters only this test's
// device.
void WindowCommandsTest::CountersReadoutAndClear() {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.parameters[0x260] = 0x0007;  // no event memory
    CWindowBench bench(profile);
    LogIn(bench);
    // Overwriting the field first means the wait below can only pass once Read Counters has
    // written the device's value back.
    bench.Control<QLineEdit>(kBeaconsEdit)->setText("changed");
    bench.Click(kReadCountersButton);
    QTRY_VERIFY(bench.Idle() && bench.Control<QLineEdit>(kBeaconsEdit)->text() == "70123");
    CModalScript& script = bench.script;
    // The confirmation box is modal and opens inside the click, so its answer must be queued
    // before the click.
    script.Press(QMessageBox::Ok);
    bench.Click(kClearCountersButton);
    // No QTRY here: the question was shown and answered during the click. A count of one also
    // proves no other box appeared.
    QCOMPARE(script.Boxes().size(), std::size_t{1});
    QCOMPARE(script.Boxes()[0].caption, QString("Clear all counters"));
    QCOMPARE(script.Boxes()[0].text,
             QString("Do you really want to clear all counters?\nThis can not be undone"));
    // The total reads 0 only after the clear has reached the device and the fields have been
    // refilled.
    QTRY_VERIFY(bench.Idle() && bench.Control<QLineEdit>(kTotalEdit)->text() == "0");
}

void WindowCommandsTest::EventsReadoutShowsProgressAndCancels() {
    // Only the first counter is non-zero, so the device's total is 20000; the progress line's "of
    // 20,000" must match it.
    sim::CWardpostProfile device = WithEvents(20000);
    device.counters = {20000, 0, 0, 0, 0, 0, 0, 0};
    CWindowBench bench(device);
    LogIn(bench);
    // Two answers are queued for the two boxes that end a cancelled readout: the cancellation and
    // the incomplete-file notice.
    bench.script.Press().Press();
    bench.Click(kReadEventsButton);
    // The progress window must already be open when the click returns, without waiting.
    CProgressDlg& progress = bench.window->ReadoutProgress();
    QVERIFY(progress.IsOpen());
    QCOMPARE(progress.Window()->windowTitle(), QString("Readout Progress"));
    // The cancel has to come while events are arriving, not before the first one.
    QTRY_VERIFY(progress.Bar()->Pos() > 0);
    // The line under the bar says what the readout does, of the device's total.
    QTRY_VERIFY(QRegularExpression("^Reading events: [1-9][0-9,]* of 20,000$")
                    .match(ProgressText(progress))
                    .hasMatch());
    bench.Click(kReadEventsButton);  // a second click while it runs does nothing
    // Cancel only asks; the window stays until the readout stops.
    QTest::mouseClick(progress.Window()->findChild<QPushButton*>(), Qt::LeftButton);
    // Clicking Cancel sets this flag at once; the readout stops later, on the engine's side.
    QVERIFY(bench.Session().Readout().m_cancelRequested);
    // Waits for the engine to stop and for both queued answers to be used.
    QTRY_VERIFY(bench.Idle() && bench.script.Done());
    QVERIFY(!progress.IsOpen());
    // A cancelled readout does not count as the events having been read.
    QVERIFY(!bench.Session().Fields().m_eventsRead);
    // One file only: the second click while the readout ran started no second one.
    QCOMPARE(ReadoutFiles(bench).size(), 1);
    const QString path = bench.files.filePath(ReadoutFiles(bench).front());
    // The count in the message is taken from the session, so it matches however many events had
    // arrived before the cancel.
    QCOMPARE(bench.script.Texts(),
             (QStringList{"Events readout cancelled.",
                          QString("The readout file %1 is incomplete: it holds %2 events.")
                              .arg(path)
                              .arg(bench.Session().Readout().m_eventsReadCount)}));
}

void WindowCommandsTest::EventsReadoutCompletesAndClosesItsWindow() {
    CWindowBench bench;
    LogIn(bench);
    // One answer, for the completion message.
    bench.script.Press();
    bench.Click(kReadEventsButton);
    QTRY_VERIFY(bench.Idle() && bench.script.Done());
    QCOMPARE(bench.script.Texts(), QStringList{"Events readout completed."});
    QVERIFY(!bench.window->ReadoutProgress().IsOpen());
    // A readout that ran to the end is recorded as the events having been read.
    QVERIFY(bench.Session().Fields().m_eventsRead);
    QFile file(bench.files.filePath(ReadoutFiles(bench).front()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.size() > 0);
    // Now the events may be cleared, after the question.
    bench.script.Press(QMessageBox::Ok);
    bench.Click(kClearEventsButton);
    QCOMPARE(bench.script.Boxes()[1].caption, QString("Clear all events"));
    QTRY_VERIFY(bench.Idle());
    // The clear reached the device: its event memory is empty.
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { QVERIFY(d.Events().empty()); });
}

void WindowCommandsTest::UnplugDuringReadoutLeavesAUsableWindow() {
    CWindowBench bench(WithEvents(20000));
    LogIn(bench);
    CModalScript& script = bench.script;
    // The answer is queued before the click because the failure box opens while the readout runs.
    script.Press();  // whatever the engine says about the lost device
    bench.Click(kReadEventsButton);
    // Waiting for the bar to move makes the unplug happen in the middle of the transfer.
    QTRY_VERIFY(bench.window->ReadoutProgress().Bar()->Pos() > 0);
    bench.platform->WithDevice(
        [](sim::CVirtualWardpost& d) { d.InjectFault(sim::CFault::Disconnect()); });
    // The engine must stop first; the script's queued answer may be used later, so it is polled on
    // its own.
    QTRY_VERIFY(bench.Idle());
    QTRY_VERIFY(script.Done());
    // The progress window closes even when the device is lost.
    QVERIFY(!bench.window->ReadoutProgress().IsOpen());
    // Everything received before the unplug is in the file, whole lines only.
    QFile file(bench.files.filePath(ReadoutFiles(bench).front()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.size() > 0);
    // A final newline shows the file ends on a whole line, not a partial event.
    QVERIFY(text.endsWith('\n'));
    // The window says, on a message of its own, that the file is incomplete
    // and how many events it holds.
    const QByteArray list = text.mid(text.indexOf("Events List:\r\n\r\n") + 16);
    const QString incomplete = QString("The readout file %1 is incomplete: it holds %2 events.")
                                   .arg(file.fileName())
                                   .arg(list.count('\n'));
    // The notice must appear exactly once among the boxes; QTRY allows it to come after the
    // failure box.
    QTRY_COMPARE(script.Texts().count(incomplete), 1);
    // The window still answers.
    script.Press();
    bench.Click(kReadCountersButton);
    QTRY_VERIFY(script.Done());
}

void WindowCommandsTest::ClockSetReachesTheDevice() {
    CWindowBench bench;
    LogIn(bench);
    // Index 14 is 2024, so the year list starts at 2010. The date list starts at 1 and the hour
    // list at 0. February 29 is chosen because 2024 is a leap year.
    bench.Control<QComboBox>(kYearCombo)->setCurrentIndex(14);  // 2024
    bench.Control<QComboBox>(kMonthCombo)->setCurrentIndex(1);  // February
    bench.Control<QComboBox>(kDateCombo)->setCurrentIndex(28);  // 29
    bench.Control<QComboBox>(kHourCombo)->setCurrentIndex(23);
    bench.Control<QLineEdit>(kMinutesEdit)->setText("59");
    bench.Control<QLineEdit>(kSecondsEdit)->setText("58");
    // Only year, month, date and hours are checked on the device below; minutes and seconds are
    // typed so that the whole set is sent.
    bench.Click(kSetClockButton);
    QTRY_VERIFY(bench.Idle());
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) {
        QCOMPARE(int(d.Clock().year), 2024);
        QCOMPARE(int(d.Clock().month), 2);
        QCOMPARE(int(d.Clock().date), 29);
        QCOMPARE(int(d.Clock().hours), 23);
    });
}

void WindowCommandsTest::FeaturesSetAsksForThePasswordOnce() {
    CWindowBench bench;
    LogIn(bench);
    bench.Control<QCheckBox>(kKeySensorBox)->setChecked(true);
    bench.Control<QLineEdit>(kPulseWidthEdit)->setText("700");
    CModalScript& script = bench.script;
    // The first password is refused; Press answers the "Incorrect password" box; then the dialog
    // opens again and gets the right password.
    script.Fill({{kPasswordEdit, "wrong"}})
        .Press()
        .Fill({{kPasswordEdit, "wardp0st"}});  // the device's own password
    bench.Click(kSetFeaturesButton);
    QTRY_VERIFY(script.Done() && bench.Idle());
    QCOMPARE(script.Texts(), QStringList{"Incorrect password!\nPlease try again"});
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) {
        // The pulse width edit is written to parameter 0x251, and the key sensor box to bit 0x8 of
        // parameter 0x260.
        QCOMPARE(d.Parameters().at(0x251), 700u);
        QVERIFY((d.Parameters().at(0x260) & 0x8) != 0);
    });
    // Accepted once: the next Set does not ask.
    bench.Click(kSetFeaturesButton);
    QTRY_VERIFY(bench.Idle());
    QVERIFY(script.Done());
}

void WindowCommandsTest::PasswordChange() {
    CWindowBench bench;
    LogIn(bench);
    CModalScript& script = bench.script;
    // The first dialog takes the service password, not the device's. The four-character new
    // password is refused and Press answers that box. Ten characters are then typed, but the edit
    // keeps only "abcdefgh", which equals the confirmation, so the device ends with that password.
    script.Fill({{kPasswordEdit, kServicePassword}})
        .Fill({{kNewPasswordEdit, "abcd"}, {kConfirmPasswordEdit, "abcd"}})
        .Press()
        .Fill({{kNewPasswordEdit, "abcdefghij"},
               {kConfirmPasswordEdit, "abcdefgh"}});  // a ninth character cannot be typed
    bench.Click(kPasswordButton);
    QTRY_VERIFY(script.Done() && bench.Idle());
    QCOMPARE(script.Texts(),
             QStringList{"The password must be at least 5 characters.\nPlease try again."});
    bench.platform->WithDevice(
        [](sim::CVirtualWardpost& d) { QCOMPARE(d.Password(), std::string("abcdefgh")); });
}

void WindowCommandsTest::ModificationFile() {
    CWindowBench bench;
    LogIn(bench);
    const QString path = bench.files.filePath("changes.mod");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One line ends in CRLF and the other in LF, so the file reader must take both. The value
    // bytes 00 00 02 58 make 0x258 = 600, the value checked below.
    file.write("PW 251 00 00 02 58\r\nPR 251\n");
    file.close();
    CModalScript& script = bench.script;
    // ChooseFile answers the file chooser that Modify opens; Press answers the result message.
    script.ChooseFile(path).Press();
    bench.Click(kModifyButton);
    QTRY_VERIFY(script.Done() && bench.Idle());
    QCOMPARE(script.Texts(), QStringList{"Modification terminated successfully"});
    bench.platform->WithDevice(
        [](sim::CVirtualWardpost& d) { QCOMPARE(d.Parameters().at(0x251), 600u); });
}

void WindowCommandsTest::UpdateWithItsProgressWindow() {
    CWindowBench bench;
    LogIn(bench);
    // The boot loader password must match the simulated device's profile.
    const sim::CBootLoaderProfile boot = sim::DefaultWardpostProfile().bootLoader;
    const QString path = WriteUpdateImage(bench, 4 * 1024);

    CModalScript& script = bench.script;
    // Each Then runs on the next modal window. The first clicks Browse, ChooseFile answers the
    // chooser that opens, and the second Then runs on the update dialog again, now holding the
    // chosen path.
    script
        .Then([&](QWidget* window) {  // the update dialog: Browse first
            auto* dialog = dynamic_cast<CTemplateDialog*>(window);
            QTest::mouseClick(dialog->Control(kBrowseButton), Qt::LeftButton);
        })
        .ChooseFile(path)
        .Then([&](QWidget* window) {
            auto* dialog = dynamic_cast<CTemplateDialog*>(window);
            QCOMPARE(dialog->ControlAs<QLineEdit>(kUpdateFileEdit)->text(), path);
            QCOMPARE(dialog->ControlAs<QLineEdit>(kBootLoaderPasswordEdit)->echoMode(),
                     QLineEdit::Password);
            // The fields are cleared and typed into with key clicks, so the dialog sees real
            // keystrokes and not a setText.
            for (const auto& [id, text] :
                 {std::pair{kBootLoaderPasswordEdit, QString::number(boot.bootPassword)},
                  std::pair{kMagicNumberEdit, kImageMagic}}) {
                dialog->ControlAs<QLineEdit>(id)->clear();
                QTest::keyClicks(dialog->ControlAs<QLineEdit>(id), text);
            }
            QTest::mouseClick(dialog->Control(kOkId), Qt::LeftButton);
        });
    bench.Click(kUpdateButton);
    // The device restarts into its boot loader first: give a loaded machine time.
    QTRY_VERIFY_WITH_TIMEOUT(bench.window->UpdateProgress().IsOpen(), 15000);
    QCOMPARE(bench.window->UpdateProgress().Window()->windowTitle(), QString("Update Progress"));
    // Both waits allow 15 s, since the progress window opens only after the device has restarted
    // into its boot loader.
    QTRY_VERIFY_WITH_TIMEOUT(bench.window->UpdateProgress().Bar()->Pos() > 0, 15000);
    QTRY_VERIFY(QRegularExpression("^Loading software: [1-9][0-9]* %$")
                    .match(ProgressText(bench.window->UpdateProgress()))
                    .hasMatch());
    // The completion box only opens once the transfer ends, so queuing its answer now is still in
    // time.
    script.Press();
    QTRY_VERIFY_WITH_TIMEOUT(script.Done() && bench.Idle(), 15000);
    QCOMPARE(script.Texts(), QStringList{"Update completed successfully"});
    QVERIFY(!bench.window->UpdateProgress().IsOpen());
    // The dialog keeps the values of its last OK.
    QCOMPARE(bench.Session().SoftwareUpdate().m_updateDlg.m_magicNumber, 4711);
}

void WindowCommandsTest::UpdateDialogRefusesABadNumberAndItsCancelStartsNothing() {
    CWindowBench bench;
    LogIn(bench);
    CModalScript& script = bench.script;
    script
        .Fill({{kUpdateFileEdit, "new.bup"},
               {kBootLoaderPasswordEdit, "12"},
               {kMagicNumberEdit, "2147483648"}})
        .Press()  // the refusal; the dialog stays open
        .Then([](QWidget* window) {
            auto* dialog = dynamic_cast<CTemplateDialog*>(window);
            // After the refusal the magic number edit holds the focus.
            QCOMPARE(dialog->focusWidget(), dialog->Control(kMagicNumberEdit));
            QTest::mouseClick(dialog->Control(kBrowseButton), Qt::LeftButton);  // Browse
        })
        .ChooseFile(QString())  // and Cancel in the chooser
        .Then([](QWidget* window) {
            // The stored values come back: nothing typed was taken.
            auto* dialog = dynamic_cast<CTemplateDialog*>(window);
            QCOMPARE(dialog->ControlAs<QLineEdit>(kUpdateFileEdit)->text(), QString());
            QCOMPARE(dialog->ControlAs<QLineEdit>(kBootLoaderPasswordEdit)->text(), QString("0"));
            QCOMPARE(dialog->ControlAs<QLineEdit>(kMagicNumberEdit)->text(), QString("0"));
            QTest::mouseClick(dialog->Control(kCancelId), Qt::LeftButton);
        });
    bench.Click(kUpdateButton);
    QTRY_VERIFY(script.Done() && bench.Idle());
    // The magic number's refusal says the other way it may be given.
    QCOMPARE(script.Texts(),
             QStringList{"Enter a whole number from 0 to 2147483647.\nThe magic number may also "
                         "be given in 0x hexadecimal, as make-bup.sh prints it (e.g. 0x1267)."});
    // Cancel in the dialog started nothing: no progress window, and the device never left its
    // application.
    QVERIFY(!bench.window->UpdateProgress().IsOpen());
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { QVERIFY(!d.InBootLoader()); });
}

void WindowCommandsTest::UpdateBeforeLoginIsRefused() {
    CWindowBench bench;
    // One answer for the refusal; no update dialog follows.
    bench.script.Press();
    bench.Click(kUpdateButton);
    QTRY_VERIFY(bench.script.Done() && bench.Idle());
    QCOMPARE(bench.script.Texts(),
             QStringList{"Please do a Login first. \nThe update needs the device's software "
                         "version, which the login reads."});
    // The refusal happens before anything reaches the device.
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { QVERIFY(!d.InBootLoader()); });
}

void WindowCommandsTest::UpdateThatFailsInTheBootLoaderSaysHowToRecover() {
    CWindowBench bench;
    LogIn(bench);
    const sim::CBootLoaderProfile boot = sim::DefaultWardpostProfile().bootLoader;
    // The image is otherwise valid; only the password, one too many, is wrong, so the failure
    // comes from the boot loader after the restart.
    const QString path = WriteUpdateImage(bench, 64, boot);
    // Only the boot loader knows its password.
    bench.script
        .Fill({{kUpdateFileEdit, path},
               {kBootLoaderPasswordEdit, QString::number(boot.bootPassword + 1)},
               {kMagicNumberEdit, kImageMagic}})
        .Press()
        .Press();
    bench.Click(kUpdateButton);
    // The device restarts into its boot loader first: give a loaded machine time.
    QTRY_VERIFY_WITH_TIMEOUT(bench.script.Done() && bench.Idle(), 15000);
    QCOMPARE(bench.script.Texts(),
             (QStringList{"Update Error:\nInvalid password",
                          "The device was left in its boot loader without complete software.\n"
                          "Run the update again with the same file to recover it.\n"
                          "In a new run of the window: Login (it gets no answer), then Update, "
                          "and OK when asked whether the device is in its boot loader.\n"
                          "In a new run of the command line: tarvik-cli update FILE "
                          "--in-boot-loader --boot-password N --magic N"}));
    // The failure leaves the device in its boot loader, the state that the recovery text
    // describes.
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { QVERIFY(d.InBootLoader()); });
}

void WindowCommandsTest::UpdateDialogShowsTheImageHeaderAndTakesAHexadecimalMagicNumber() {
    CWindowBench bench;
    LogIn(bench);
    const sim::CBootLoaderProfile boot = sim::DefaultWardpostProfile().bootLoader;
    const QString path = WriteUpdateImage(bench, 64, boot);
    const std::vector<std::uint8_t> image = ImageBytes(64);
    QString header;
    CModalScript& script = bench.script;
    script
        .Then([&](QWidget* window) {
            auto* dialog = dynamic_cast<CUpdateDlg*>(window);
            QVERIFY(dialog != nullptr);
            // The header text is empty until a file has been named.
            QVERIFY(dialog->ImageHeaderText().isEmpty());
            QTest::keyClicks(dialog->ControlAs<QLineEdit>(kUpdateFileEdit), path);
            // The header is read after the path is typed and before OK, so it is what the dialog
            // shows for that file.
            header = dialog->ImageHeaderText();
            for (const auto& [id, text] :
                 {std::pair{kBootLoaderPasswordEdit, QString::number(boot.bootPassword)},
                  std::pair{kMagicNumberEdit, QString("0x")}}) {
                dialog->ControlAs<QLineEdit>(id)->clear();
                QTest::keyClicks(dialog->ControlAs<QLineEdit>(id), text);
            }
            QTest::mouseClick(dialog->Control(kOkId), Qt::LeftButton);
        })
        .Press()  // "0x" alone is no number; the dialog stays
        .Then([](QWidget* window) {
            auto* dialog = dynamic_cast<CTemplateDialog*>(window);
            QCOMPARE(dialog->focusWidget(), dialog->Control(kMagicNumberEdit));
            QTest::keyClicks(dialog->ControlAs<QLineEdit>(kMagicNumberEdit), "0x1267");
            QTest::mouseClick(dialog->Control(kOkId), Qt::LeftButton);
        })
        .Press();
    bench.Click(kUpdateButton);
    QTRY_VERIFY_WITH_TIMEOUT(script.Done() && bench.Idle(), 15000);
    // The start address is printed as 8 zero-padded hex digits and the checksum as 4. The same %2
    // fills both stored and computed, so they must be equal. 0x1267 is 4096+512+96+7 = 4711.
    QCOMPARE(header, QString("Hardware version: 2\nStart address: 0x%1\nSize: 64 bytes\n"
                             "Checksum: 0x%2 stored, 0x%2 computed\nMagic number: 4711 (0x1267)")
                         .arg(boot.applicationStart, 8, 16, QChar('0'))
                         .arg(ImageChecksum(image), 4, 16, QChar('0')));
    QCOMPARE(script.Texts(),
             (QStringList{"Enter a whole number from 0 to 2147483647.\nThe magic number may also "
                          "be given in 0x hexadecimal, as make-bup.sh prints it (e.g. 0x1267).",
                          "Update completed successfully"}));
    // The magic number given as 0x1267 is stored as its value, 4711.
    QCOMPARE(bench.Session().SoftwareUpdate().m_updateDlg.m_magicNumber, 4711);
}

void WindowCommandsTest::UpdateOfAnImageForOtherHardwareIsRefusedBeforeTheDeviceIsTouched() {
    CWindowBench bench;
    LogIn(bench);
    const sim::CBootLoaderProfile boot = sim::DefaultWardpostProfile().bootLoader;
    // The final argument sets the image's hardware version to 9, while the device reports 2.
    const QString path = WriteUpdateImage(bench, 64, boot, 9);  // not this device's
    bench.script
        .Fill({{kUpdateFileEdit, path},
               {kBootLoaderPasswordEdit, QString::number(boot.bootPassword)},
               {kMagicNumberEdit, kImageMagic}})
        .Press();
    // The command count before and after the click shows that the refusal sent nothing at all.
    const std::uint32_t sentBefore = bench.Session().Engine().CommandsSent();
    bench.Click(kUpdateButton);
    QTRY_VERIFY(bench.script.Done() && bench.Idle());
    QCOMPARE(bench.script.Texts(),
             QStringList{"Update Error:\nIncompatible hardware versions:\nThis device: 2   .bup "
                         "file: 9\nNothing was sent to the device."});
    QCOMPARE(bench.Session().Engine().CommandsSent(), sentBefore);
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { QVERIFY(!d.InBootLoader()); });
}

void WindowCommandsTest::UpdateWhoseDeviceLeavesTheBusMidTransferSendsTheWholeImageAgain() {
    constexpr std::uint8_t kDataMessageId = 234;  // UD
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    // With 16 bytes per command, a 1024-byte image takes 64 data commands, so the fault on the
    // 20th falls well inside the transfer.
    profile.bootLoader.bytesPerCommand = 16;
    // The 20th data command is taken, its answer lost with the device.
    profile.faults.push_back({kDataMessageId, 20, false, sim::CFault::Replug(500)});
    CWindowBench bench(profile);
    LogIn(bench);
    const QString path = WriteUpdateImage(bench, 1024, profile.bootLoader);
    const std::vector<std::uint8_t> image = ImageBytes(1024);
    bench.script
        .Fill({{kUpdateFileEdit, path},
               {kBootLoaderPasswordEdit, QString::number(profile.bootLoader.bootPassword)},
               {kMagicNumberEdit, kImageMagic}})
        .Press();
    bench.Click(kUpdateButton);
    // The longer timeout allows for the device leaving the bus and coming back.
    QTRY_VERIFY_WITH_TIMEOUT(bench.script.Done() && bench.Idle(), 20000);
    QCOMPARE(bench.script.Texts(), QStringList{"Update completed successfully"});
    bench.platform->WithDevice([&](sim::CVirtualWardpost& d) {
        // Flash is iterated in its own order, and each element's second member is a byte. Equal
        // size, with each byte matching in turn, shows that the second full send overwrote the
        // first and added nothing.
        QCOMPARE(d.Flash().size(), image.size());
        auto byte = d.Flash().begin();
        for (std::size_t i = 0; i < image.size(); ++i, ++byte) {
            QCOMPARE(byte->second, image[i]);
        }
    });
}

// A window started afresh on a device that an update left in its boot
// loader: the login gets no answer, and Update asks before it goes on
// without one.
void WindowCommandsTest::DeviceInItsBootLoaderIsUpdatedAfterTheQuestion() {
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.bootLoader.bytesPerCommand = 16;
    // The device starts in its boot loader, so it cannot answer a login.
    profile.inBootLoader = true;
    CWindowBench bench(profile);
    const std::vector<std::uint8_t> image = ImageBytes(256);
    // The header is built from the device's own start address and hardware version, so the image
    // passes the dialog's checks.
    const UpdateImageHeader header = ValidHeaderFor(
        image, 4711, profile.bootLoader.applicationStart, profile.bootLoader.hardwareVersion);
    const QString path = bench.files.filePath("new.bup");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const std::string bytes = UpdateImageFileBytes(header, image);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    CModalScript& script = bench.script;
    script.Press();
    bench.Click(kLoginButton);
    QTRY_VERIFY(script.Done() && bench.Idle());
    // This login times out, which is what makes Update offer the boot loader path.
    QCOMPARE(script.Texts(), QStringList{"Action terminated due to USB interface timeout"});

    // Cancel does nothing.
    script.Press(QMessageBox::Cancel);
    bench.Click(kUpdateButton);
    QTRY_VERIFY(script.Done() && bench.Idle());
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { QVERIFY(d.Flash().empty()); });

    // In order: OK on the question, the update dialog's fields, then the completion message.
    script.Press(QMessageBox::Ok)
        .Fill({{kUpdateFileEdit, path},
               {kBootLoaderPasswordEdit, QString::number(profile.bootLoader.bootPassword)},
               {kMagicNumberEdit, "4711"}})
        .Press();
    bench.Click(kUpdateButton);
    QTRY_VERIFY_WITH_TIMEOUT(script.Done() && bench.Idle(), 15000);
    const QString question =
        "The device did not answer the last login.\nIs it in its boot loader, after an update "
        "that did not complete?\nOK updates it there, without a login.";
    // Box 0 is the login timeout, boxes 1 and 2 are the question from each Update click, and box 3
    // is the completion.
    QCOMPARE(script.Boxes().size(), std::size_t{4});
    for (std::size_t i : {1u, 2u}) {
        QCOMPARE(script.Boxes()[i].caption, QString("Update a device in its boot loader"));
        QCOMPARE(script.Boxes()[i].text, question);
    }
    QCOMPARE(script.Boxes()[3].text, QString("Update completed successfully"));
    bench.platform->WithDevice([&](sim::CVirtualWardpost& d) {
        QCOMPARE(d.Flash().size(), image.size());
        auto byte = d.Flash().begin();
        for (std::size_t i = 0; i < image.size(); ++i, ++byte) {
            QCOMPARE(byte->second, image[i]);
        }
    });
    // The boot loader starts the new application.
    const auto runsItsApplication = [&bench] {
        bool runs = false;
        bench.platform->WithDevice(
            [&runs](sim::CVirtualWardpost& d) { runs = d.IsAttached() && !d.InBootLoader(); });
        return runs;
    };
    // After the transfer the device must reattach and leave its boot loader on its own.
    QTRY_VERIFY_WITH_TIMEOUT(runsItsApplication(), 5000);
}

void WindowCommandsTest::CancelInThePasswordDialogWritesNothing() {
    CWindowBench bench;
    LogIn(bench);
    bench.Control<QLineEdit>(kPulseWidthEdit)->setText("700");
    CModalScript& script = bench.script;
    // The second argument makes the script answer the password dialog with Cancel after filling it
    // in.
    script.Fill({{kPasswordEdit, "wardp0st"}}, kCancelId);
    bench.Click(kSetFeaturesButton);
    QTRY_VERIFY(script.Done() && bench.Idle());
    // A cancelled password dialog shows no message box.
    QVERIFY(script.Texts().isEmpty());
    bench.platform->WithDevice(
        [](sim::CVirtualWardpost& d) { QVERIFY(d.Parameters().at(0x251) != 700u); });
    // Not accepted: the next Set asks again.
    script.Fill({{kPasswordEdit, "wardp0st"}});
    bench.Click(kSetFeaturesButton);
    QTRY_VERIFY(script.Done() && bench.Idle());
    bench.platform->WithDevice(
        [](sim::CVirtualWardpost& d) { QCOMPARE(d.Parameters().at(0x251), 700u); });
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::WindowCommandsTest)
#include "window_commands_test.moc"
