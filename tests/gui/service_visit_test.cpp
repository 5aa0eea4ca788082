// The Service visit window clicked through on the virtual Wardpost: its
// checklist, the steps as they run and end, and the report it shows.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <array>
#include <vector>

#include "app/control_ids.h"
#include "modal_script.h"
#include "protocol/message_id.h"
#include "window/service_visit_dlg.h"
#include "window_bench.h"
#include "window_steps.h"

namespace tarvik::test {
namespace {

// How long a technician takes to read a message box.
constexpr int kReadingMs = 300;

// The checklist's steps in the order the window shows them. StateWords follows this order, so the
// expected lists index by it; for example, entry 4 is CheckBattery and entry 5 is Settings.
constexpr std::array<EVisitStep, kVisitStepCount> kSteps = {
    EVisitStep::Login,        EVisitStep::Readout,  EVisitStep::ClearEvents, EVisitStep::SetClock,
    EVisitStep::CheckBattery, EVisitStep::Settings, EVisitStep::FinalLogin,
};

// Chooses which of the main window's two routes OpenVisit uses.
enum class EOpenedBy { Button, ContextMenu };

// Opens the Service visit window with the main window's button or its
// context menu's item; the window, or null when none shows.
CServiceVisitDlg* OpenVisit(CWindowBench& bench, EOpenedBy openedBy = EOpenedBy::Button) {
    // Controls are found by their accessible name, and every match is clicked.
    if (openedBy == EOpenedBy::Button) {
        for (auto* button : bench.window->findChildren<QPushButton*>()) {
            if (button->accessibleName() == QStringLiteral("Service visit")) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
    } else {
        for (QAction* item : bench.window->actions()) {
            if (item->text() == QStringLiteral("Service visit\u2026")) {
                item->trigger();
            }
        }
    }
    // A window that exists but is hidden counts as none.
    CServiceVisitDlg* visit = bench.window->ServiceVisitWindow();
    return visit != nullptr && visit->isVisible() ? visit : nullptr;
}

// A step's state as its line says it in words ("done" of "✓ done").
QString StateWord(const CServiceVisitDlg& visit, EVisitStep step) {
    // A text with no space gives an empty word; everything after the first space is kept.
    return visit.StepState(step).text().section(QLatin1Char(' '), 1);
}

// Always one word per step, in kSteps order.
QStringList StateWords(const CServiceVisitDlg& visit) {
    QStringList words;
    for (EVisitStep step : kSteps) {
        words << StateWord(visit, step);
    }
    return words;
}

// Every change of the checklist's states as the window shows them, looked
// at on every turn of the event loop, and whether the plan's controls took
// input while a step ran.
class CChecklistWatch {
public:
    // The first Look runs at construction, so the first snapshot is taken before Start; a 0 ms
    // timer fires on every turn of the event loop.
    explicit CChecklistWatch(const CServiceVisitDlg& visit) : m_visit(visit) {
        Look();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(0);
    }

    const std::vector<QStringList>& Seen() const { return m_seen; }
    bool PlanEditableWhileRunning() const { return m_planEditableWhileRunning; }

    // Steps start one at a time, in their order: no step runs or has ended
    // while one before it waits.
    void VerifyInOrder() const {
        // Every snapshot is checked. For example, done,running,pending,… passes, while
        // done,pending,done,… fails, because a non-pending state follows a pending one.
        for (const QStringList& words : m_seen) {
            const int waiting = static_cast<int>(words.indexOf(QStringLiteral("pending")));
            const int running = static_cast<int>(words.indexOf(QStringLiteral("running")));
            QVERIFY2(words.count(QStringLiteral("running")) <= 1, qPrintable(words.join(',')));
            if (waiting >= 0) {
                for (int later = waiting + 1; later < words.size(); ++later) {
                    QVERIFY2(words[later] == QStringLiteral("pending"),
                             qPrintable(words.join(',')));
                }
            }
            if (running >= 0) {
                // A running step must come before the first pending one.
                QVERIFY2(waiting < 0 || waiting > running, qPrintable(words.join(',')));
            }
        }
    }

private:
    void Look() {
        const QStringList words = StateWords(m_visit);
        // Only changes are recorded, so no two consecutive snapshots are equal.
        if (m_seen.empty() || m_seen.back() != words) {
            m_seen.push_back(words);
        }
        // While any step runs, the Login box, Start and the clock threshold must all be disabled;
        // once one is seen enabled, the flag stays set.
        if (words.contains(QStringLiteral("running")) &&
            (m_visit.StepBox(EVisitStep::Login).isEnabled() || m_visit.StartButton().isEnabled() ||
             m_visit.ClockThreshold().isEnabled())) {
            m_planEditableWhileRunning = true;
        }
    }

    // Held by reference: the watch must not outlive the visit window.
    const CServiceVisitDlg& m_visit;
    QTimer m_timer;
    std::vector<QStringList> m_seen;
    bool m_planEditableWhileRunning = false;
};

// Writes fleet.template into the bench's folder. An open or a short write fails the test, but the
// path is returned either way.
QString WriteTemplate(const CWindowBench& bench, const QByteArray& json) {
    const QString path = bench.files.filePath(QStringLiteral("fleet.template"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()) {
        QTest::qFail("the template could not be written", __FILE__, __LINE__);
    }
    return path;
}

// Matches by suffix only, so "_visit.txt" files are also counted among ".txt" files.
QStringList FilesEndingIn(const CWindowBench& bench, const QString& ending) {
    QStringList found;
    for (const QString& name : QDir(bench.files.path()).entryList(QDir::Files)) {
        if (name.endsWith(ending)) {
            found << name;
        }
    }
    return found;
}

}  // namespace

class ServiceVisitTest : public QObject {
    Q_OBJECT

private slots:
    void ChecklistRunsByClicksAndShowsItsReport();
    void FailedStepSkipsTheStepsThatDependOnIt_data();
    void FailedStepSkipsTheStepsThatDependOnIt();
    void TemplateIsWrittenAfterThePasswordDialog_data();
    void TemplateIsWrittenAfterThePasswordDialog();
    void CancelEndsTheVisitWithWhatItHas();
    void StartRefusesAPlanItCannotTake_data();
    void StartRefusesAPlanItCannotTake();
};

void ServiceVisitTest::ChecklistRunsByClicksAndShowsItsReport() {
    CWindowBench bench(WithEvents(40));
    // Modal, as the program runs it.
    bench.window->hide();
    bench.window->setWindowModality(Qt::ApplicationModal);
    bench.window->show();
    // activeModalWidget would otherwise return the main window, and the script would answer it.
    bench.script.Beneath(bench.window.get());
    CServiceVisitDlg* opened = OpenVisit(bench);
    QVERIFY(opened != nullptr);
    CServiceVisitDlg& visit = *opened;
    const QString wanted = WriteTemplate(bench, R"({"parameters": {"pulseWidth": 1500}})");
    // The chooser's answer is queued before the button that opens it is clicked.
    bench.script.ChooseFile(wanted);
    for (auto* button : visit.findChildren<QPushButton*>()) {
        if (button->accessibleName() == QStringLiteral("Choose the settings template file")) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    // QTRY because the chooser is answered from the script's timer, after the click returns.
    QTRY_COMPARE(visit.TemplateFile().text(), wanted);
    // Clicking unchecks the step, which disables its threshold; the step then ends as skipped.
    QTest::mouseClick(&visit.StepBox(EVisitStep::CheckBattery), Qt::LeftButton);
    QVERIFY(!visit.BatteryThreshold().isEnabled());

    // Started before Start, so its first snapshot is all pending.
    CChecklistWatch watch(visit);
    // The first box is the readout's completion; Ok on the "Clear all events" confirmation lets
    // the events be cleared, which is checked below.
    bench.script.Press().Press(QMessageBox::Ok);
    QTest::mouseClick(&visit.StartButton(), Qt::LeftButton);
    // The report fills only when the visit ends; 20 s allows for the whole run.
    QTRY_VERIFY_WITH_TIMEOUT(!visit.Report().toPlainText().isEmpty(), 20000);

    QCOMPARE(bench.script.Boxes().size(), std::size_t{2});
    QCOMPARE(bench.script.Texts().front(), QStringLiteral("Events readout completed."));
    QCOMPARE(bench.script.Boxes()[1].caption, QStringLiteral("Clear all events"));
    watch.VerifyInOrder();
    QVERIFY(!watch.PlanEditableWhileRunning());
    QCOMPARE(watch.Seen().front(), QStringList(kVisitStepCount, QStringLiteral("pending")));
    QCOMPARE(StateWords(visit),
             (QStringList{"done", "done", "done", "done", "skipped", "warning", "done"}));
    QVERIFY(visit.StepText(EVisitStep::Settings).text().contains(QStringLiteral("pulseWidth")));
    QVERIFY(visit.StepBox(EVisitStep::CheckBattery)
                .accessibleDescription()
                .startsWith(QStringLiteral("skipped")));
    QCOMPARE(visit.StepState(EVisitStep::Readout).accessibleName(),
             QStringLiteral("Read out the events: done"));
    // The events are gone because the confirmed clear ran.
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { QVERIFY(d.Events().empty()); });

    // The readout and the report beside it, in the window's readout folder.
    QCOMPARE(FilesEndingIn(bench, QStringLiteral(".txt")).size(), 2);
    const QStringList reports = FilesEndingIn(bench, QStringLiteral("_visit.txt"));
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports.front().startsWith(QStringLiteral("WD004711_")));
    const QString reportPath = QDir(bench.files.path()).absoluteFilePath(reports.front());
    QCOMPARE(visit.ReportFile().text(), QStringLiteral("Report file: ") + reportPath);
    QFile report(reportPath);
    QVERIFY(report.open(QIODevice::ReadOnly));
    // The saved report matches the shown one character for character.
    QCOMPARE(QString::fromUtf8(report.readAll()), visit.Report().toPlainText());
    QVERIFY(visit.Report().isReadOnly());

    // Ended: the plan takes input again, and Close closes.
    QVERIFY(visit.StartButton().isEnabled());
    QVERIFY(visit.StepBox(EVisitStep::Login).isEnabled());
    QCOMPARE(visit.CloseButton().text(), QStringLiteral("Close"));
    QTest::mouseClick(&visit.CloseButton(), Qt::LeftButton);
    QVERIFY(!visit.isVisible());
}

// Rows: plugged says whether a device is on the line, pulledAtRequest is 0 for no fault, boxes
// counts the boxes the session shows, states are the expected words in kSteps order, and why is
// text the failed step must contain.
void ServiceVisitTest::FailedStepSkipsTheStepsThatDependOnIt_data() {
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<int>("pulledAtRequest");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QString>("why");
    // No device on the line: the login fails, and nothing can run after it.
    QTest::newRow("no device") << false << 0 << 1
                               << QStringList{"failed",  "skipped", "skipped", "skipped",
                                              "skipped", "skipped", "skipped"}
                               << QStringLiteral("No USB device connected.");
    // Pulled in the middle of the readout: nothing is cleared, and only the
    // battery the login read is still judged.
    QTest::newRow("pulled during the readout")
        << true << 3 << 2
        << QStringList{"done", "failed", "skipped", "skipped", "done", "skipped", "skipped"}
        << QStringLiteral("the device was unplugged");
}

void ServiceVisitTest::FailedStepSkipsTheStepsThatDependOnIt() {
    QFETCH(bool, plugged);
    QFETCH(int, pulledAtRequest);
    QFETCH(int, boxes);
    QFETCH(QStringList, states);
    QFETCH(QString, why);
    // The fault is attached to WA requests, the readout's "more events" message.
    constexpr auto kMoreEventsId = static_cast<std::uint8_t>(EMessageId::WA);
    sim::CWardpostProfile profile = WithEvents(2000);
    if (pulledAtRequest != 0) {
        // A Disconnect fault on WA, given the row's request number.
        profile.faults.push_back({kMoreEventsId, static_cast<std::uint32_t>(pulledAtRequest), false,
                                  sim::CFault::Disconnect()});
    }
    // With plugged false, the bench starts with no device, so the login fails.
    CWindowBench bench(profile, plugged);
    // Each box the session shows stays open a while, as a technician reads
    // it: the visit goes on only once it has closed.
    for (int box = 0; box < boxes; ++box) {
        // The box closes after kReadingMs whatever its kind, so this works for any box the session
        // shows.
        bench.script.Then([](QWidget* window) {
            QTimer::singleShot(kReadingMs, window, [window] { window->close(); });
        });
    }
    CServiceVisitDlg* opened = OpenVisit(bench);
    QVERIFY(opened != nullptr);
    CServiceVisitDlg& visit = *opened;
    // Settings is unchecked so the plan needs no template; Start refuses a checked Settings step
    // with no template chosen.
    QTest::mouseClick(&visit.StepBox(EVisitStep::Settings), Qt::LeftButton);
    QTest::mouseClick(&visit.StartButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!visit.Report().toPlainText().isEmpty(), 20000);
    QCOMPARE(StateWords(visit), states);
    // Every scripted close was used, so at least that many boxes opened.
    QVERIFY(bench.script.Done());
    // The failed step says why in the session's words of its own sequence.
    const int failed = static_cast<int>(states.indexOf(QStringLiteral("failed")));
    const QString said = visit.StepText(kSteps[static_cast<std::size_t>(failed)]).text();
    QVERIFY2(said.contains(why), qPrintable(said));
    // A skipped step still shows text.
    QVERIFY(!visit.StepText(EVisitStep::ClearEvents).text().isEmpty());
    // Events remain because ClearEvents never ran.
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { QVERIFY(!d.Events().empty()); });
    QVERIFY(visit.StartButton().isEnabled());
}

void ServiceVisitTest::TemplateIsWrittenAfterThePasswordDialog_data() {
    QTest::addColumn<bool>("passwordGiven");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<unsigned>("pulseWidth");
    // Given the password, the template's 1500 is written; cancelled, the device keeps 1000.
    QTest::newRow("password given")
        << true << QStringList{"done", "skipped", "skipped", "skipped", "skipped", "done", "done"}
        << 1500u;
    QTest::newRow("password dialog cancelled")
        << false
        << QStringList{"done", "skipped", "skipped", "skipped", "skipped", "failed", "done"}
        << 1000u;
}

void ServiceVisitTest::TemplateIsWrittenAfterThePasswordDialog() {
    QFETCH(bool, passwordGiven);
    QFETCH(QStringList, states);
    QFETCH(unsigned, pulseWidth);
    CWindowBench bench;
    // Opened through the context menu this time.
    CServiceVisitDlg* opened = OpenVisit(bench, EOpenedBy::ContextMenu);
    QVERIFY(opened != nullptr);
    CServiceVisitDlg& visit = *opened;
    // Unchecking these four steps leaves Login, Settings and FinalLogin.
    for (EVisitStep step : {EVisitStep::Readout, EVisitStep::ClearEvents, EVisitStep::SetClock,
                            EVisitStep::CheckBattery}) {
        QTest::mouseClick(&visit.StepBox(step), Qt::LeftButton);
    }
    visit.TemplateFile().setText(WriteTemplate(bench, R"({"parameters": {"pulseWidth": 1500}})"));
    QTest::mouseClick(&visit.ApplyTemplate(), Qt::LeftButton);
    // The window's own password dialog, with the device's password.
    bench.script.Fill({{kPasswordEdit, QStringLiteral("wardp0st")}},
                      passwordGiven ? kOkId : kCancelId);
    QTest::mouseClick(&visit.StartButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!visit.Report().toPlainText().isEmpty(), 20000);
    QVERIFY(bench.script.Done());
    // A cancelled password makes the Settings step fail without any message box.
    QCOMPARE(bench.script.Boxes().size(), std::size_t{0});
    QCOMPARE(StateWords(visit), states);
    // The device's parameter is compared with the row's pulseWidth.
    bench.platform->WithDevice(
        [&](sim::CVirtualWardpost& d) { QCOMPARE(d.Parameters().at(0x251), pulseWidth); });
}

void ServiceVisitTest::CancelEndsTheVisitWithWhatItHas() {
    // 20000 events make the readout long enough to be cancelled partway through.
    CWindowBench bench(WithEvents(20000));
    CServiceVisitDlg* opened = OpenVisit(bench);
    QVERIFY(opened != nullptr);
    CServiceVisitDlg& visit = *opened;
    QTest::mouseClick(&visit.StepBox(EVisitStep::Settings), Qt::LeftButton);
    QTest::mouseClick(&visit.StartButton(), Qt::LeftButton);
    // Waits until the readout's progress bar exists and has moved, so Cancel lands inside the
    // readout.
    QTRY_VERIFY(bench.window->ReadoutProgress().Bar() != nullptr &&
                bench.window->ReadoutProgress().Bar()->Pos() > 0);
    // While the visit runs, the close button reads Cancel.
    QCOMPARE(visit.CloseButton().text(), QStringLiteral("Cancel"));
    QTest::mouseClick(&visit.CloseButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!visit.Report().toPlainText().isEmpty(), 20000);
    // It stays open to show what the visit did.
    QVERIFY(visit.isVisible());
    QCOMPARE(StateWord(visit, EVisitStep::Login), QStringLiteral("done"));
    // Only "not done" is required of the cancelled readout, not a particular state.
    QVERIFY(StateWord(visit, EVisitStep::Readout) != QStringLiteral("done"));
    for (EVisitStep later : {EVisitStep::ClearEvents, EVisitStep::SetClock,
                             EVisitStep::CheckBattery, EVisitStep::FinalLogin}) {
        QCOMPARE(StateWord(visit, later), QStringLiteral("skipped"));
    }
    // After the cancel the engine is idle, and the device keeps its events.
    QVERIFY(bench.Idle());
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { QVERIFY(!d.Events().empty()); });
}

// Rows: the template's JSON, or empty for no template, the text typed as the battery threshold,
// and text the refusal box must contain.
void ServiceVisitTest::StartRefusesAPlanItCannotTake_data() {
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("battery");
    QTest::addColumn<QString>("said");
    QTest::newRow("no template chosen")
        << QString() << QString() << QStringLiteral("No settings template file is chosen.");
    QTest::newRow("a template naming an unknown setting")
        << QStringLiteral(R"({"parameters": {"pulseWidht": 1500}})") << QString()
        << QStringLiteral("pulseWidht");
    // A template that sets nothing, with a threshold of 0 typed in.
    QTest::newRow("a battery threshold of nothing")
        << QStringLiteral(R"({"features": {}})") << QStringLiteral("0")
        << QStringLiteral("The battery threshold is a whole number of millivolts");
}

void ServiceVisitTest::StartRefusesAPlanItCannotTake() {
    QFETCH(QString, templateText);
    QFETCH(QString, battery);
    QFETCH(QString, said);
    CWindowBench bench;
    CServiceVisitDlg* opened = OpenVisit(bench);
    QVERIFY(opened != nullptr);
    CServiceVisitDlg& visit = *opened;
    // An empty templateText leaves the template field empty.
    if (!templateText.isEmpty()) {
        visit.TemplateFile().setText(WriteTemplate(bench, templateText.toUtf8()));
    }
    // Typing an empty string types nothing.
    QTest::keyClicks(&visit.BatteryThreshold(), battery);
    // The command count is taken before Start, to show Start sent nothing.
    const std::uint32_t sentBefore = bench.Session().Engine().CommandsSent();
    // One box, for the refusal.
    bench.script.Press();
    QTest::mouseClick(&visit.StartButton(), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    QVERIFY2(bench.script.Texts().front().contains(said), qPrintable(bench.script.Texts().front()));
    // Nothing was sent, and the plan still takes input.
    QCOMPARE(bench.Session().Engine().CommandsSent(), sentBefore);
    // Every step is still pending after the refusal.
    QCOMPARE(StateWords(visit), QStringList(kVisitStepCount, QStringLiteral("pending")));
    QVERIFY(visit.StartButton().isEnabled());
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::ServiceVisitTest)
#include "service_visit_test.moc"
