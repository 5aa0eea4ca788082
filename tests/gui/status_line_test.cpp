// The status line and the device fields as a technician meets them: what
// the line says after a login and an unplug, the fields greyed while they
// show no device on the line, and the clock filled from the PC.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "app/control_ids.h"
#include "app/field_bindings.h"
#include "modal_script.h"
#include "support/local_time_of.h"
#include "window_bench.h"
#include "window_steps.h"

namespace tarvik::test {
namespace {

// The bound controls drawn in their disabled colours, though still enabled.
QStringList GreyedFields(CWindowBench& bench) {
    QStringList greyed;
    for (const FieldBinding& binding : kFieldBindings) {
        const QWidget* control = bench.Control(binding.controlId);
        const QPalette& palette = control->palette();
        const QPalette::ColorRole role = control->foregroundRole() == QPalette::WindowText
                                             ? QPalette::WindowText
                                             : QPalette::Text;
        if (palette.color(QPalette::Active, role) == palette.color(QPalette::Disabled, role) &&
            control->isEnabled()) {
            greyed << binding.name;
        }
    }
    return greyed;
}

QStringList AllFields() {
    QStringList names;
    for (const FieldBinding& binding : kFieldBindings) {
        names << binding.name;
    }
    return names;
}

QString StatusText(CWindowBench& bench) {
    return bench.window->StatusLine().text();
}

void Unplug(CWindowBench& bench) {
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) { d.Detach(); });
}

}  // namespace

class StatusLineTest : public QObject {
    Q_OBJECT

private slots:
    void SitsUnderTheTemplateAndIsNoTabStop();
    void SaysWhatHappensAndGreysFieldsNotRead();
    void ADeviceThatLeftIsSaidOnceAndOpensNoWindow();
    void PcTimeFillsTheClockAndSendsNothing();
};

void StatusLineTest::SitsUnderTheTemplateAndIsNoTabStop() {
    CWindowBench bench;
    const CDialogUnits units(DialogFont());
    const QLabel& line = bench.window->StatusLine();
    QCOMPARE(line.geometry(), units.ToPixels(24, 370, 506, CStatusLineView::kHeight));
    // Below every control of the template, inside the window.
    for (std::size_t i = 0; i < kMainWindowTemplate.controlCount; ++i) {
        const DialogControl& c = kMainWindowTemplate.controls[i];
        QVERIFY2(units.ToPixels(c.x, c.y, c.cx, c.cy).bottom() < line.geometry().top(), c.text);
    }
    QVERIFY(line.geometry().bottom() < bench.window->height());
    QCOMPARE(line.focusPolicy(), Qt::NoFocus);
    QCOMPARE(line.accessibleName(), QString("Status"));
    QCOMPARE(line.accessibleDescription(), line.text());
}

void StatusLineTest::SaysWhatHappensAndGreysFieldsNotRead() {
    CWindowBench bench;
    QTRY_COMPARE(StatusText(bench), QString("Device connected: press Login to read it."));
    // The placeholders are no device's data.
    QCOMPARE(GreyedFields(bench), AllFields());

    LogIn(bench);
    QVERIFY2(StatusText(bench).startsWith("WD004711 logged in. Device clock "),
             qPrintable(StatusText(bench)));
    QVERIFY(StatusText(bench).endsWith(" the PC.\nLogin complete."));
    QCOMPARE(bench.window->StatusLine().accessibleDescription(), StatusText(bench));
    QCOMPARE(GreyedFields(bench), QStringList());

    bench.Click(kReadCountersButton);
    QTRY_VERIFY(bench.Idle() && StatusText(bench).endsWith("\nCounters read."));

    Unplug(bench);
    QTRY_COMPARE(StatusText(bench),
                 QString("WD004711 disconnected: the greyed fields show it as last read.\n"
                         "Counters read."));
    QCOMPARE(GreyedFields(bench), AllFields());
    // What they showed stays, to be read.
    QCOMPARE(bench.Control<QLineEdit>(kSerialNumberEdit)->text(), QString("WD004711"));
}

void StatusLineTest::ADeviceThatLeftIsSaidOnceAndOpensNoWindow() {
    for (int button : {kReadCountersButton, kReadEventsButton, kSetClockButton, kSetFeaturesButton,
                       kPasswordButton, kModifyButton, kUpdateButton}) {
        CWindowBench bench;
        LogIn(bench);
        Unplug(bench);
        QTRY_VERIFY(!bench.window->StatusLine().text().startsWith("WD004711 logged in"));
        // One box, and no dialog after it: the script would close and record it.
        bench.script.Press();
        bench.Click(button);
        QTRY_VERIFY(bench.script.Done());
        QTest::qWait(50);
        QCOMPARE(bench.script.Texts(), QStringList{"No USB device connected."});
    }
}

void StatusLineTest::PcTimeFillsTheClockAndSendsNothing() {
    CWindowBench bench;
    bench.window->pcTime = LocalTimeOf(2026, 12, 15, 10, 42, 7);
    const std::uint32_t sent = bench.Session().Engine().CommandsSent();
    bench.Click(kPcTimeButton);
    QCOMPARE(bench.Control<QComboBox>(kYearCombo)->currentText(), QString("2026"));
    QCOMPARE(bench.Control<QComboBox>(kMonthCombo)->currentText(), QString("December"));
    QCOMPARE(bench.Control<QComboBox>(kDateCombo)->currentText(), QString("15"));
    QCOMPARE(bench.Control<QComboBox>(kHourCombo)->currentText(), QString("10"));
    QCOMPARE(bench.Control<QLineEdit>(kMinutesEdit)->text(), QString("42"));
    QCOMPARE(bench.Control<QLineEdit>(kSecondsEdit)->text(), QString("07"));
    QCOMPARE(bench.Session().Engine().CommandsSent(), sent);

    // Set then sends it, as typed in; the other controls keep what was typed.
    LogIn(bench);
    bench.Control<QLineEdit>(kPulseWidthEdit)->setText("700");
    bench.Click(kPcTimeButton);
    QCOMPARE(bench.Control<QLineEdit>(kPulseWidthEdit)->text(), QString("700"));
    bench.Click(kSetClockButton);
    QTRY_VERIFY(bench.Idle() && StatusText(bench).endsWith("\nClock set to 2026-12-15 10:42:07."));
    QVERIFY(StatusText(bench).contains("Device clock agrees with the PC."));
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::StatusLineTest)
#include "status_line_test.moc"
