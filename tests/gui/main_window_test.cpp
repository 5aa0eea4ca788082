// The main window as the user meets it: its controls, keys, checks and
// messages, through real clicks on the virtual Wardpost.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/control_ids.h"
#include "modal_script.h"
#include "window_bench.h"

namespace tarvik::test {

// The refusal text every device command button is expected to show before a login. It is compared
// exactly, so the trailing space belongs to the expected text.
const QString kLoginFirst = QStringLiteral("Please do a Login first. ");
// Typed into the password dialog's kPasswordEdit when Set Features is clicked after a login in
// RefusalsShowTheirExactText.
const QString kServicePassword = QStringLiteral("#k7p=w");

// A value for a control, as a row of test data names it: "id=value".
QString Edit(int controlId, const char* value) {
    // Builds one entry of the "edits" column. For example, Edit(kMonthCombo, "3") gives the id's
    // digits, then "=3". RefusalsShowTheirExactText splits it at the first '='. For a combo box
    // the value is an item index, not the item's text.
    return QString::number(controlId) + '=' + value;
}

// Qt Test runs each private slot as a test function, in the order declared. A slot ending in _data
// supplies the rows for the test of the same name. Most tests build their own CWindowBench, so no
// window state carries from one test to the next.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void StartsWithTheInitialFields();
    void ControlsSitWhereTheTemplateSays();
    void EveryTextFitsItsBox();
    void EveryControlHasASpokenName();
    void TabOrderIsTheTemplates();
    void EnterTakesTheControlsThenEndsAndEscEnds();
    void EnterWithABadNumberKeepsTheWindowOpen();
    void ResizingMovesNoControl();
    void RefusalsShowTheirExactText_data();
    void RefusalsShowTheirExactText();
    void InterlocksThroughClicks_data();
    void InterlocksThroughClicks();
    void LoginWithoutDeviceSaysSo();
    void AboutBoxFromTheMenu();
    void ErrorWindowShowsOneAtATime();
};

// Checks the untouched window: the start texts of its line edits, every combo box at index 0, the
// year and hour ranges, no box checked, which edits are read-only, length limits, the first focus,
// the title and the icon.
void MainWindowTest::StartsWithTheInitialFields() {
    CWindowBench bench;
    // An empty expected text means that field starts blank, as battery voltage, battery level and
    // pulse width do.
    const std::map<int, QString> texts = {{kSerialNumberEdit, "WD000000"},
                                          {kSoftwareVersionEdit, "0"},
                                          {kHardwareVersionEdit, "0"},
                                          {kBatteryVoltageEdit, ""},
                                          {kBatteryLevelEdit, ""},
                                          {kMinutesEdit, "00"},
                                          {kSecondsEdit, "00"},
                                          {kBeaconsEdit, "0"},
                                          {kRadarEdit, "0"},
                                          {kInfraredEdit, "0"},
                                          {kSensorEdit, "0"},
                                          {kKeyEdit, "0"},
                                          {kCoverEdit, "0"},
                                          {kDummyEdit, "0"},
                                          {kOthersEdit, "0"},
                                          {kTotalEdit, "0"},
                                          {kDestinationFileEdit, "---"},
                                          {kPulseWidthEdit, ""},
                                          {kSensorBlinkCountEdit, "0"},
                                          {kSensorPauseEdit, "0"},
                                          {kKeyBlinkCountEdit, "0"},
                                          {kKeyBlinkPauseEdit, "0"}};
    for (const auto& [id, text] : texts) {
        QCOMPARE(bench.Control<QLineEdit>(id)->text(), text);
    }
    const std::map<int, QString> combos = {
        {kYearCombo, "2010"}, {kMonthCombo, "January"}, {kDateCombo, "1"}, {kHourCombo, "00"}};
    for (const auto& [id, text] : combos) {
        QCOMPARE(bench.Control<QComboBox>(id)->currentIndex(), 0);
        QCOMPARE(bench.Control<QComboBox>(id)->currentText(), text);
    }
    // The year list runs from "2010" at index 0 to "2040" at index 30, so it must hold exactly 31
    // entries.
    QCOMPARE(bench.Control<QComboBox>(kYearCombo)->count(), 31);
    QCOMPARE(bench.Control<QComboBox>(kYearCombo)->itemText(30), QString("2040"));
    QCOMPARE(bench.Control<QComboBox>(kHourCombo)->itemText(23), QString("23"));
    QVERIFY(!bench.Control<QComboBox>(kYearCombo)->isEditable());
    // Only the month combo is editable. This matters in TabOrderIsTheTemplates, where an editable
    // combo passes focus through its own line edit.
    QVERIFY(bench.Control<QComboBox>(kMonthCombo)->isEditable());
    for (QCheckBox* box : bench.window->findChildren<QCheckBox*>()) {
        QVERIFY(!box->isChecked());
    }
    // These fields are shown but cannot be typed into. Tests that need other values in them call
    // setText or first clear read-only.
    for (int id : {kSensorBlinkCountEdit, kSensorPauseEdit, kKeyBlinkCountEdit, kKeyBlinkPauseEdit,
                   kSerialNumberEdit, kDestinationFileEdit}) {
        QVERIFY(bench.Control<QLineEdit>(id)->isReadOnly());
    }
    QCOMPARE(bench.Control<QLineEdit>(kSerialNumberEdit)->maxLength(), 8);
    QCOMPARE(bench.Control<QLineEdit>(kMinutesEdit)->maxLength(), 2);
    QCOMPARE(bench.Control<QLineEdit>(kPulseWidthEdit)->maxLength(), 5);
    QVERIFY(!bench.Control<QLineEdit>(kPulseWidthEdit)->isReadOnly());
    // The alignment is masked because the value can also carry vertical flags. Only the
    // right-alignment bit is checked.
    QCOMPARE(bench.Control<QLineEdit>(kPulseWidthEdit)->alignment() & Qt::AlignRight,
             Qt::AlignRight);
    // Quit starting with the focus is what lets a plain Enter press it in
    // EnterTakesTheControlsThenEndsAndEscEnds.
    QCOMPARE(bench.window->focusWidget(), bench.Control(kCancelId));
    QCOMPARE(bench.window->windowTitle(), QString("Wardpost 2011 Tool"));
    QVERIFY(!bench.window->windowIcon().pixmap(32).isNull());
}

// Converts each main-window template control from dialog units to pixels and requires the live
// widget to have that position and size. It also requires the template's text as a button's label
// or a group box's title.
void MainWindowTest::ControlsSitWhereTheTemplateSays() {
    CWindowBench bench;
    const CDialogUnits units(DialogFont());
    // The status line under the template's controls adds its height.
    QCOMPARE(bench.window->size(),
             units.ToPixels(0, 0, 550, 375).size() +
                 QSize(0, units.ToPixels(0, 0, 0, CStatusLineView::kHeight).height()));
    for (std::size_t i = 0; i < kMainWindowTemplate.controlCount; ++i) {
        const DialogControl& c = kMainWindowTemplate.controls[i];
        // Controls carrying kStaticId are skipped, so only controls with their own id are looked
        // up.
        if (c.id == kStaticId) {
            continue;
        }
        QWidget* control = bench.Control(c.id);
        // The id is the failure message, so a missing control is named.
        QVERIFY2(control != nullptr, qPrintable(QString::number(c.id)));
        const QRect place = units.ToPixels(c.x, c.y, c.cx, c.cy);
        QCOMPARE(control->pos(), place.topLeft());
        if (c.kind != EControlKind::ComboBox) {  // a closed combo box is as high as an edit
            QCOMPARE(control->size(), place.size());
        }
        // Check boxes are QAbstractButtons too, so their labels are compared here as well.
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QCOMPARE(button->text(), QString(c.text));
        }
        if (auto* box = qobject_cast<QGroupBox*>(control)) {
            QCOMPARE(box->title(), QString(c.text));
        }
    }
    // Base units from the dialog font, as the templates were drawn for.
    QCOMPARE(units.ToPixels(0, 0, 4, 8).size(), QSize(units.BaseX(), units.BaseY()));
}

// Needs no window. For each of the eight templates, it measures the text of every label, check box
// and push button in the dialog font. The text must fit the control's pixel box in both width and
// height.
void MainWindowTest::EveryTextFitsItsBox() {
    const CDialogUnits units(DialogFont());
    const QFontMetrics metrics(DialogFont());
    // Measures are only meaningful for the expected font. A substituted family would change every
    // width measured below.
    QCOMPARE(QFontInfo(DialogFont()).family(), QString("Liberation Sans"));
    for (const DialogTemplate* t : {&kMainWindowTemplate, &kAboutTemplate, &kErrorTemplate,
                                    &kPasswordTemplate, &kChangePasswordTemplate, &kUpdateTemplate,
                                    &kUpdateProgressTemplate, &kReadoutProgressTemplate}) {
        for (std::size_t i = 0; i < t->controlCount; ++i) {
            const DialogControl& c = t->controls[i];
            // A check box's text starts after its box.
            const int indicator = c.kind == EControlKind::CheckBox ? 20 : 0;
            if (c.kind == EControlKind::Label || c.kind == EControlKind::CheckBox ||
                c.kind == EControlKind::PushButton) {
                const QRect box = units.ToPixels(c.x, c.y, c.cx, c.cy);
                // The control's text is the failure message, so the failing control is named.
                QVERIFY2(metrics.horizontalAdvance(QString(c.text)) + indicator <= box.width(),
                         c.text);
                QVERIFY2(metrics.height() <= box.height(), c.text);
            }
        }
    }
}

// Checks four exact spoken names. Then it requires a non-empty accessibleName on every widget that
// is a direct child of the window and can take focus; a failure reports that widget's class.
void MainWindowTest::EveryControlHasASpokenName() {
    CWindowBench bench;
    QCOMPARE(bench.Control(kBatteryVoltageEdit)->accessibleName(), QString("Battery voltage"));
    QCOMPARE(bench.Control(kBatteryLevelEdit)->accessibleName(), QString("Battery level"));
    QCOMPARE(bench.Control(kSensorBlinkCountEdit)->accessibleName(), QString("Sensor Blink Count"));
    QCOMPARE(bench.Control(kSetFeaturesButton)->accessibleName(), QString("Set"));
    for (QWidget* control : bench.window->findChildren<QWidget*>()) {
        // Only direct children are checked, which leaves out inner parts such as a combo box's own
        // line edit.
        if (control->parent() == bench.window.get() && control->focusPolicy() != Qt::NoFocus) {
            QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
        }
    }
    // The two Readout and the two Clear buttons are told apart.
    QVERIFY(bench.Control(kReadCountersButton)->accessibleDescription() !=
            bench.Control(kReadEventsButton)->accessibleDescription());
    QVERIFY(bench.Control(kClearCountersButton)->accessibleDescription() !=
            bench.Control(kClearEventsButton)->accessibleDescription());
}

void MainWindowTest::TabOrderIsTheTemplates() {
    CWindowBench bench;
    // Each entry must be the next focusable, direct child of the window after the entry before it.
    // The wrap from the last entry back to the first is not checked.
    const std::vector<int> expected = {2,
                                       kSerialNumberEdit,
                                       kSoftwareVersionEdit,
                                       kHardwareVersionEdit,
                                       kYearCombo,
                                       kMonthCombo,
                                       kDateCombo,
                                       kHourCombo,
                                       kMinutesEdit,
                                       kSecondsEdit,
                                       kLoginButton,
                                       kSetClockButton,
                                       kBeaconsEdit,
                                       kSensorEdit,
                                       kKeyEdit,
                                       kOthersEdit,
                                       kReadCountersButton,
                                       kClearCountersButton,
                                       kDestinationFileEdit,
                                       kReadEventsButton,
                                       kClearEventsButton,
                                       kBeaconAlwaysOnBox,
                                       kRadarAndInfraredBox,
                                       kOut2PulsedBox,
                                       kEventsReadoutBox,
                                       kSetFeaturesButton,
                                       kBeaconSensorBox,
                                       kShowLedsBox,
                                       kFeature9Box,
                                       kFeature10Box,
                                       kFeature11Box,
                                       kBatteryVoltageEdit,
                                       kBatteryLevelEdit,
                                       kRadarEdit,
                                       kInfraredEdit,
                                       kCoverEdit,
                                       kDummyEdit,
                                       kRadarSensorBox,
                                       kInfraredSensorBox,
                                       kKeySensorBox,
                                       kUpdateButton,
                                       kTotalEdit,
                                       kPulseWidthEdit,
                                       kPasswordButton,
                                       kModifyButton,
                                       kSensorBlinkCountEdit,
                                       kSensorPauseEdit,
                                       kKeyBlinkCountEdit,
                                       kKeyBlinkPauseEdit,
                                       kPcTimeButton};
    // For each neighbouring pair, the loop walks the focus chain onward from the earlier control.
    // For example, after kMonthCombo the chain first reaches the combo's inner line edit. Its
    // parent is the combo, not the window, so it is skipped, and the next direct child must be
    // kDateCombo.
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QWidget* next = bench.Control(expected[i - 1])->nextInFocusChain();
        // Labels and group boxes take no focus; an editable combo box hands
        // the focus to its own line edit first.
        while (next->parentWidget() != bench.window.get() || next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, bench.Control(expected[i]));
    }
}

// Three separate benches check three ways out. Enter in an edit accepts the dialog and stores the
// fields in the session. Enter on Quit rejects the dialog. Escape closes the window.
void MainWindowTest::EnterTakesTheControlsThenEndsAndEscEnds() {
    {
        CWindowBench bench;
        bench.Control(kMinutesEdit)->setFocus();
        // The 'x' is refused by the digit rule. The '7' is refused because "00" already fills the
        // two-character limit, so the text stays "00".
        QTest::keyClicks(bench.Control(kMinutesEdit), "x7");  // digits only
        QCOMPARE(bench.Control<QLineEdit>(kMinutesEdit)->text(), QString("00"));
        // setText bypasses the typing rules to put a valid value in place before Enter.
        bench.Control<QLineEdit>(kMinutesEdit)->setText("07");
        bench.Control<QCheckBox>(kKeySensorBox)->setChecked(true);
        // Return in a line edit accepts the dialog. The session then holds the minutes as the
        // string "07", and the checked key sensor box as 1.
        QTest::keyClick(bench.Control(kMinutesEdit), Qt::Key_Return);
        QCOMPARE(bench.window->result(), int(QDialog::Accepted));
        QVERIFY(!bench.window->isVisible());
        QCOMPARE(bench.Session().Fields().m_minutes, std::string("07"));
        QCOMPARE(bench.Session().Fields().m_keySensor, 1);
    }
    {
        // Enter on a push button presses it: Quit has the focus at start.
        CWindowBench bench;
        QTest::keyClick(bench.Control(kCancelId), Qt::Key_Return);
        QCOMPARE(bench.window->result(), int(QDialog::Rejected));
        QVERIFY(!bench.window->isVisible());
    }
    {
        CWindowBench bench;
        QTest::keyClick(bench.Control(kPulseWidthEdit), Qt::Key_Escape);
        QVERIFY(!bench.window->isVisible());
    }
}

// Runs twice in the same still-open window: once with an empty pause and once with 4294967296,
// which is one more than the 4294967295 the message allows. Each time, Enter must show the range
// message, leave the window open and move the focus to the faulty field.
void MainWindowTest::EnterWithABadNumberKeepsTheWindowOpen() {
    CWindowBench bench;
    for (const char* text : {"", "4294967296"}) {
        auto* pause = bench.Control<QLineEdit>(kSensorPauseEdit);
        // The pause field starts read-only, so it is opened for input before the bad text is set.
        pause->setReadOnly(false);
        pause->setText(text);
        // Enter is sent from another field, so the focus check below shows the window moved it to
        // the pause field.
        bench.Control(kPulseWidthEdit)->setFocus();
        CModalScript& script = bench.script;
        // Queues one press for the single message box this Enter is expected to raise.
        script.Press();
        QTest::keyClick(bench.Control(kPulseWidthEdit), Qt::Key_Return);
        QCOMPARE(script.Texts().last(), QString("Enter a whole number from 0 to 4294967295."));
        QVERIFY(bench.window->isVisible());
        QCOMPARE(bench.window->focusWidget(), pause);
    }
}

// Controls keep fixed positions. Shrinking the window to 400 by 300 must leave the Set Features
// button's geometry unchanged.
void MainWindowTest::ResizingMovesNoControl() {
    CWindowBench bench;
    const QRect before = bench.Control(kSetFeaturesButton)->geometry();
    bench.window->resize(400, 300);
    QCOMPARE(bench.Control(kSetFeaturesButton)->geometry(), before);
}

// Each row gives whether to log in first, the "id=value" edits to apply, the button to click, and
// the exact message texts expected in order.
void MainWindowTest::RefusalsShowTheirExactText_data() {
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<QStringList>("edits");  // "id=text" typed before the click
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("messages");
    const QStringList none;
    // addRow names these rows by the button's numeric id.
    for (int button : {kSetClockButton, kReadCountersButton, kClearCountersButton,
                       kSetFeaturesButton, kPasswordButton, kModifyButton}) {
        QTest::addRow("%d before login", button)
            << false << none << button << QStringList{kLoginFirst};
    }
    QTest::newRow("events readout before login")
        << false << none << int{kReadEventsButton} << QStringList{kLoginFirst};
    QTest::newRow("events clear before login")
        << false << none << int{kClearEventsButton} << QStringList{kLoginFirst};
    // Combos are set by index. Month index 3 counts from January at index 0, so it is April. Date
    // index 30 counts from "1", so it is 31. That gives 31 April.
    QTest::newRow("31 April") << true << QStringList{Edit(kMonthCombo, "3"), Edit(kDateCombo, "30")}
                              << int{kSetClockButton} << QStringList{"Too many days for the month"};
    // Year index 15 from 2010 is 2025, month index 1 is February, and date index 28 is the 29th,
    // which 2025 does not have.
    QTest::newRow("29 February 2025")
        << true
        << QStringList{Edit(kYearCombo, "15"), Edit(kMonthCombo, "1"), Edit(kDateCombo, "28")}
        << int{kSetClockButton} << QStringList{"Too many days for the month"};
    QTest::newRow("minutes 60") << true << QStringList{Edit(kMinutesEdit, "60")}
                                << int{kSetClockButton}
                                << QStringList{"The minutes range is [00 ... 59]"};
    // Minutes are set to a valid 59, so the seconds check is the one that refuses.
    QTest::newRow("seconds 60") << true
                                << QStringList{Edit(kMinutesEdit, "59"), Edit(kSecondsEdit, "60")}
                                << int{kSetClockButton}
                                << QStringList{"The seconds range is [00 ... 59]"};
    QTest::newRow("counters clear with events kept")
        << true << none << int{kClearCountersButton}
        << QStringList{"You must read out and then\nclear the events"};
    QTest::newRow("events clear before readout")
        << true << none << int{kClearEventsButton}
        << QStringList{"Please do a readout before clearing"};
    // Each of these rows sits just outside a bound named in its message: 499 is below 500, 0 is
    // below 1, 10001 is above 10000, 11 is above 10, and 99 is below 100.
    QTest::newRow("pulse width 499")
        << true << QStringList{Edit(kPulseWidthEdit, "499")} << int{kSetFeaturesButton}
        << QStringList{"The pulse width must be\n500 ms to 10000 ms"};
    QTest::newRow("sensor blink count 0")
        << true << QStringList{Edit(kSensorBlinkCountEdit, "0")} << int{kSetFeaturesButton}
        << QStringList{"1 <= Sensor Blink Count <= 10"};
    QTest::newRow("sensor pause 10001")
        << true << QStringList{Edit(kSensorPauseEdit, "10001")} << int{kSetFeaturesButton}
        << QStringList{"100 <= Sensor Pause <= 10'000"};
    QTest::newRow("key blink count 11")
        << true << QStringList{Edit(kKeyBlinkCountEdit, "11")} << int{kSetFeaturesButton}
        << QStringList{"1 <= Key Blink Count <= 10"};
    QTest::newRow("key pause 99") << true << QStringList{Edit(kKeyBlinkPauseEdit, "99")}
                                  << int{kSetFeaturesButton}
                                  << QStringList{"100 <= Key Pause <= 10'000"};
}

// Optionally logs in through a real click and waits until the session reports a login and the
// bench is idle. It then applies the row's edits, queues one press per expected message and clicks
// the button. It requires exactly the expected texts, each shown under the caption "Tarvik", and
// an idle bench at the end.
void MainWindowTest::RefusalsShowTheirExactText() {
    QFETCH(bool, logIn);
    QFETCH(QStringList, edits);
    QFETCH(int, button);
    QFETCH(QStringList, messages);
    CWindowBench bench;
    if (logIn) {
        bench.Click(kLoginButton);
        QTRY_VERIFY(bench.Session().Fields().m_loggedIn && bench.Idle());
    }
    for (const QString& edit : edits) {
        const int id = edit.section('=', 0, 0).toInt();
        const QString text = edit.section('=', 1);
        // A control that is not a combo box comes back null here, so its text goes into the line
        // edit instead.
        if (auto* combo = bench.Control<QComboBox>(id)) {
            combo->setCurrentIndex(text.toInt());
        } else {
            bench.Control<QLineEdit>(id)->setText(text);
        }
    }
    CModalScript& script = bench.script;
    // The password dialog is only expected once logged in. Before a login, Set Features is refused
    // with kLoginFirst alone.
    if (button == kSetFeaturesButton && logIn) {
        script.Fill({{kPasswordEdit, kServicePassword}});
    }
    for (int i = 0; i < messages.size(); ++i) {
        script.Press();
    }
    bench.Click(button);
    // QTRY_VERIFY keeps the event loop running until every queued step has been used, since the
    // click's answers may arrive later.
    QTRY_VERIFY(script.Done());
    QCOMPARE(script.Texts(), messages);
    for (const CModalScript::Box& box : script.Boxes()) {
        QCOMPARE(box.caption, QString("Tarvik"));
    }
    QVERIFY(bench.Idle());
}

// Each row gives the device's fitted sensors, the check boxes clicked in order, every box expected
// checked afterwards and the messages expected. Any box not listed must end up unchecked.
void MainWindowTest::InterlocksThroughClicks_data() {
    QTest::addColumn<int>("sensorsFitted");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<int>>("checked");  // the boxes checked afterwards
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("radar AND infrared with radar only")
        << 0x3 << QList<int>{kRadarAndInfraredBox}
        << QList<int>{kBeaconSensorBox, kRadarSensorBox, kEventsReadoutBox}
        << QStringList{"No sensors or a single sensor only\navailable on this Wardpost"};
    QTest::newRow("radar AND infrared with both, then radar off")
        << 0x7 << QList<int>{kRadarAndInfraredBox, kRadarSensorBox}
        << QList<int>{kBeaconSensorBox, kRadarSensorBox, kInfraredSensorBox, kRadarAndInfraredBox,
                      kEventsReadoutBox}
        << QStringList{"You can not turn off the radar sensor\nwhile sensors are combined."};
    // No message is expected here, so nothing is queued and the script is done at once.
    QTest::newRow("beacon only: radar and infrared off leaves the beacon always on")
        << 0x7 << QList<int>{kRadarSensorBox, kInfraredSensorBox}
        << QList<int>{kBeaconSensorBox, kBeaconAlwaysOnBox, kEventsReadoutBox} << QStringList{};
    QTest::newRow("beacon always on needs the beacon")
        << 0x7 << QList<int>{kBeaconSensorBox, kBeaconAlwaysOnBox}
        << QList<int>{kRadarSensorBox, kInfraredSensorBox, kEventsReadoutBox}
        << QStringList{"The beacon sensor is not activated"};
    QTest::newRow("no beacon fitted")
        << 0x6 << QList<int>{kBeaconAlwaysOnBox}
        << QList<int>{kRadarSensorBox, kInfraredSensorBox, kEventsReadoutBox}
        << QStringList{"No beacon sensor available on this wardpost"};
}

// Logs in on a simulated device with the row's fitted sensors, then clicks the boxes in order. It
// requires the exact messages, then compares every check box in the window with the row's list.
void MainWindowTest::InterlocksThroughClicks() {
    QFETCH(int, sensorsFitted);
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, checked);
    QFETCH(QStringList, messages);
    sim::CWardpostProfile profile = sim::DefaultWardpostProfile();
    profile.sensorsFitted = static_cast<std::uint32_t>(sensorsFitted);
    CWindowBench bench(profile);
    bench.Click(kLoginButton);
    QTRY_VERIFY(bench.Session().Fields().m_loggedIn && bench.Idle());
    CModalScript& script = bench.script;
    for (int i = 0; i < messages.size(); ++i) {
        script.Press();
    }
    for (int id : clicks) {
        bench.Click(id);
    }
    QTRY_VERIFY(script.Done());
    QCOMPARE(script.Texts(), messages);
    for (QCheckBox* box : bench.window->findChildren<QCheckBox*>()) {
        // A box is expected checked only if one of the listed ids resolves to that same widget.
        const bool expected = std::any_of(checked.begin(), checked.end(),
                                          [&](int c) { return bench.Control(c) == box; });
        QVERIFY2(box->isChecked() == expected, qPrintable(box->text()));
    }
}

void MainWindowTest::LoginWithoutDeviceSaysSo() {
    // The bench is built with false as its second argument, the case in which Login must report
    // that no USB device is connected.
    CWindowBench bench(sim::DefaultWardpostProfile(), false);
    CModalScript& script = bench.script;
    script.Press();
    bench.Click(kLoginButton);
    // No QTRY wait is used, so the refusal message must already have been shown when the click
    // returns.
    QCOMPARE(script.Texts(), QStringList{"No USB device connected."});
    QVERIFY(!bench.Session().Fields().m_loggedIn);
}

// Requires six window actions, with About first. Triggering it opens the About box, whose title
// and non-empty label texts are collected joined by "|" before OK is clicked.
void MainWindowTest::AboutBoxFromTheMenu() {
    CWindowBench bench;
    // The readout folder's, the history's, the settings template's, the service
    // visit's and the capture's items follow it.
    QCOMPARE(bench.window->actions().size(), 6);
    QAction* about = bench.window->actions().front();
    QCOMPARE(about->text(), QString("&About Tarvik..."));
    QString shown;
    CModalScript& script = bench.script;
    // The callback runs on the About box while it is open and closes it through OK.
    script.Then([&](QWidget* window) {
        auto* box = dynamic_cast<CTemplateDialog*>(window);
        shown = box->windowTitle();
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                shown += "|" + label->text();
            }
        }
        QTest::mouseClick(box->Control(kOkId), Qt::LeftButton);
    });
    about->trigger();
    // The template's text, and the program's real version on a line of its own.
    QCOMPARE(shown, QString("About Tarvik|Tarvik, Version 1.3|Program version " TARVIK_VERSION));
}

// A second ShowError while the window is open neither opens another dialog nor replaces the text
// shown. Once the window closes, through its close box or OK, the next error opens it again.
void MainWindowTest::ErrorWindowShowsOneAtATime() {
    CWindowBench bench;
    bench.errors.ShowError("No command found");
    bench.errors.ShowError("Unknown command");
    QVERIFY(bench.errors.IsOpen());
    // Exactly one template dialog exists under the main window after two errors.
    QCOMPARE(bench.window->findChildren<CTemplateDialog*>().size(), 1);
    auto* label = bench.errors.Window()->ControlAs<QLabel>(kErrorMessageLabel);
    QCOMPARE(label->text(), QString("No command found"));
    // The close box behaves like OK; the next error opens the window again.
    bench.errors.Window()->close();
    QVERIFY(!bench.errors.IsOpen());
    bench.errors.ShowError("Unknown command");
    QVERIFY(bench.errors.IsOpen());
    QCOMPARE(bench.errors.Window()->ControlAs<QLabel>(kErrorMessageLabel)->text(),
             QString("Unknown command"));
    QTest::mouseClick(bench.errors.Window()->Control(kOkId), Qt::LeftButton);
    QVERIFY(!bench.errors.IsOpen());
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::MainWindowTest)
#include "main_window_test.moc"
