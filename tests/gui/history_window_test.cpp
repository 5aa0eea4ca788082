// The History window as a technician meets it: its devices, the selected
// one's visits and charts, its exports, what it says without a history or
// when the history fails; and how the main window opens it.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "device/event_sink.h"
#include "fake_history.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "modal_script.h"
#include "window/history_chart.h"
#include "window/history_csv.h"
#include "window/history_window.h"
#include "window_bench.h"
#include "window_steps.h"

namespace tarvik::test {
namespace {

// Every column's text of one row, in column order, so a test can compare whole rows as string
// lists.
QStringList Row(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->columnCount(); ++i) {
        texts << item->text(i);
    }
    return texts;
}

// Top-level rows only; the device and timeline lists are compared as flat tables.
QList<QStringList> Rows(const QTreeWidget& list) {
    QList<QStringList> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        rows << Row(list.topLevelItem(i));
    }
    return rows;
}

// Looks a button up by its accessible name, not its caption, so the tests also pin the names a
// screen reader hears; null when no button matches.
QPushButton* Button(const QWidget& window, const QString& name) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->accessibleName() == name) {
            return button;
        }
    }
    return nullptr;
}

// The window shown over a fake history, with a folder for its exports.
struct CHistoryBench {
    // Shows the window and waits until it is exposed, so the focus changes and key clicks that
    // follow reach a mapped window; a null queries pointer is passed on as the no-history case.
    explicit CHistoryBench(history::CHistoryQueries* queries) : window(queries, nullptr) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Declared first: it answers the window's file choosers and message boxes.
    CModalScript script;
    // Target folder for the exports; QTemporaryDir deletes it along with the bench.
    QTemporaryDir files;
    // Declared last, so it is built after the script and destroyed before it.
    CHistoryWindow window;
};

// The history window is found as a child of the owner; a hidden one counts as not open, so this
// returns null once Escape has closed it.
CHistoryWindow* OpenHistoryWindow(const QWidget& owner) {
    auto* window = owner.findChild<CHistoryWindow*>();
    return window != nullptr && window->isVisible() ? window : nullptr;
}

// Matches the caption including its ellipsis character; with ActionsContextMenu the window's
// actions are what its context menu lists.
QAction* HistoryMenuItem(const QWidget& window) {
    for (QAction* action : window.actions()) {
        if (action->text() == QStringLiteral("History\u2026")) {
            return action;
        }
    }
    return nullptr;
}

// The button the main window offers the history with, after a login.
QPushButton* OfferButton(const QWidget& window) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("History\u2026")) {
            return button;
        }
    }
    return nullptr;
}

// A history in a SQLite file of its own, filled as the recorder fills it
// during two visits to WD001234: a login, a readout of three events on two
// days, a clock set; a second login.
struct CRecordedHistory {
    CRecordedHistory() {
        // Only the SQLite path is set; the store creates its file inside the temporary folder.
        history::CHistoryLocation where;
        where.sqlitePath = folder.filePath("history.sqlite").toStdString();
        std::string error;
        store = history::CHistoryStore::Open(where, error);
        QVERIFY2(store != nullptr, error.c_str());
        // Shared counter for the clock lambda: each call stamps the next second after 10:00:00, so
        // the recorded times rise one second per call, and the last login lands at 10:00:05.
        auto second = std::make_shared<int>(0);
        history::CHistoryRecorder recorder(
            *store,
            {"anna", "bench-1", "1.4.0",
             [second] {
                 return QStringLiteral("2026-12-15T10:00:%1Z")
                     .arg((*second)++, 2, 10, QLatin1Char('0'))
                     .toStdString();
             }},
            [](const std::string& warning) { QFAIL(warning.c_str()); });
        // First visit at 3600 mV with a drift of -4 s; the export later shows it as the first
        // visit row.
        recorder.RecordLogin(Login(3600, -4));
        const std::shared_ptr<CEventSink> sink = recorder.EventSink();
        CReadoutStart start;
        start.header.serialNumber = "WD001234";
        // The sink is begun, fed and ended in that order, and Take must accept all three records.
        QVERIFY(sink->Begin(start));
        // Two type-1 events on 14 December and one type-2 event on the 15th; the export later
        // counts them as Radar 2 and Infrared 1.
        const std::vector<CEventRecord> events = {
            {1, 2026, 12, 14, 9, 0}, {1, 2026, 12, 14, 9, 5}, {2, 2026, 12, 15, 8, 0}};
        QCOMPARE(sink->Take(events), events.size());
        QVERIFY(sink->End(true));
        // A completed readout of three events; the timeline shows it as "Events readout done".
        recorder.RecordReadout({"WD001234", true, 3, "/r/WD001234.txt", std::string(64, 'b'),
                                "Events readout completed."});
        // A clock set that was done, shown in the timeline as "Clock set done".
        recorder.RecordAction({EServiceAction::ClockSet,
                               "WD001234",
                               EActionOutcome::Done,
                               "Clock set",
                               "2026-12-15 09:59:00",
                               "2026-12-15 10:00:00",
                               "",
                               "",
                               {}});
        // Second login at 3550 mV with a drift of 2 s; the device row shows 3.55 V and a change of
        // -0.05 V from the first login's 3600 mV.
        recorder.RecordLogin(Login(3550, 2));
    }

    // Only the battery and the drift differ between the two logins; the serial, version and
    // percent stay fixed.
    static CLoginRecord Login(std::uint32_t millivolts, std::int64_t drift) {
        CLoginRecord login;
        login.device.serialNumber = "WD001234";
        login.device.softwareVersion = 5;
        login.device.batteryMillivolts = millivolts;
        login.device.batteryPercent = 80;
        login.device.clockDriftSeconds = drift;
        return login;
    }

    // Declared before the store, so the store is destroyed first, while its folder still exists.
    QTemporaryDir folder;
    std::unique_ptr<history::CHistoryStore> store;
};

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void SaysWhenThereIsNoHistoryOrNoDevice();
    void ListsTheDevicesAndShowsTheSelectedOnesVisits();
    void TheFiltersNarrowTheListAtOnce();
    void KeyboardReachesEveryControlAndEscapeCloses();
    void ExportsTheSelectedDeviceAsCsvAndPng();
    void AnExportThatCannotBeWrittenSaysWhyAndLeavesNoFile();
    void AFailingQueryShowsItsReason();
    void ShowsWhatARealHistoryRecorded();
    void TheMainWindowOpensItFromItsMenuAndShortcut();
    void ALoginOfAKnownDeviceOffersItsHistory();
};

void HistoryWindowTest::SaysWhenThereIsNoHistoryOrNoDevice() {
    // The same checks run with no history at all and with an empty one; only the message differs.
    CFakeHistory empty;
    for (history::CHistoryQueries* queries : {static_cast<history::CHistoryQueries*>(nullptr),
                                              static_cast<history::CHistoryQueries*>(&empty)}) {
        CHistoryBench bench(queries);
        QVERIFY(bench.window.Message().isVisible());
        QCOMPARE(bench.window.Message().text(),
                 queries == nullptr
                     ? QString("No history in this run: recording is off (--no-history), or the "
                               "history could not be opened.")
                     : QString("No devices in the history yet: a device is added at its first "
                               "login."));
        QCOMPARE(bench.window.Devices().topLevelItemCount(), 0);
        QCOMPARE(bench.window.Timeline().topLevelItemCount(), 0);
        // With no device selected, both exports stay disabled.
        QVERIFY(!Button(bench.window, "Export CSV")->isEnabled());
        QVERIFY(!Button(bench.window, "Export PNG")->isEnabled());
    }
}

void HistoryWindowTest::ListsTheDevicesAndShowsTheSelectedOnesVisits() {
    CFakeHistory history;
    FillTwoDevices(history);
    CHistoryBench bench(&history);
    QVERIFY(!bench.window.Message().isVisible());
    // ISO times print with a space and no Z, millivolts print as volts (3580 gives 3.58 V, -30
    // gives -0.03 V), a missing change leaves its cell empty, and a missing last value prints as
    // "never".
    QCOMPARE(Rows(bench.window.Devices()),
             (QList<QStringList>{
                 {"WD001234", "2026-12-15 08:05:00", "3.58 V", "-0.03 V", "3"},
                 {"WD004711", "2026-12-10 14:00:00", "3.31 V", "", "never"},
             }));
    // The first is selected, its visits and actions listed, its charts drawn.
    QCOMPARE(bench.window.SelectedSerial(), QString("WD001234"));
    // Each row shows the time, the action's readable name, the outcome, the details or the
    // refusal's reason, and the user.
    QCOMPARE(Rows(bench.window.Timeline()),
             (QList<QStringList>{
                 {"2026-12-15 08:00:00", "Login", "done", "battery 3580 mV", "anna"},
                 {"2026-12-15 08:03:00", "Events readout", "done", "12 events", "anna"},
                 {"2026-12-15 08:05:00", "Clock set", "refused", "Wrong password.", "anna"},
             }));
    // The charts hold the selected device's data, and their summary becomes their accessible
    // description.
    QCOMPARE(bench.window.Charts().Data().days.size(), SmallChartData().days.size());
    QCOMPARE(bench.window.Charts().accessibleDescription(), HistoryChartsSummary(SmallChartData()));

    // Down the list with the arrow key: the next device's visits.
    bench.window.Devices().setFocus();
    // The arrow key only moves the current item; that change alone reloads the timeline and the
    // charts.
    QTest::keyClick(&bench.window.Devices(), Qt::Key_Down);
    QCOMPARE(bench.window.SelectedSerial(), QString("WD004711"));
    QCOMPARE(
        Rows(bench.window.Timeline()),
        (QList<QStringList>{{"2026-12-10 14:00:00", "Login", "done", "battery 3310 mV", "ben"}}));
    QCOMPARE(bench.window.Charts().Data().serialNumber, std::string("WD004711"));
    // The fake has no chart entry for WD004711, so it returns empty data under that serial.
    QVERIFY(bench.window.Charts().Data().days.empty());

    // Read again: a new device shows, the selection stays.
    history.devices.push_back({"WD009999", "2026-12-15T09:00:00Z", 5, 3600, {}, 0, 0});
    QTest::mouseClick(Button(bench.window, "Refresh"), Qt::LeftButton);
    QCOMPARE(bench.window.Devices().topLevelItemCount(), 3);
    QCOMPARE(bench.window.SelectedSerial(), QString("WD004711"));
    // Refresh given a serial selects that device instead of keeping the current one.
    bench.window.Refresh("WD009999");
    QCOMPARE(bench.window.SelectedSerial(), QString("WD009999"));
}

// Four devices: serviced 200 days ago, exactly 180 days ago with a low
// battery, 10 days ago with a lower one, and never serviced nor logged in.
void HistoryWindowTest::TheFiltersNarrowTheListAtOnce() {
    CFakeHistory history;
    // The fourth field is millivolts and the last is days since the last service; WD000004 has
    // neither.
    history.devices = {
        {"WD000001", "2026-06-01T08:00:00Z", 5, 3600, {}, 0, 200},
        {"WD000002", "2026-06-21T08:00:00Z", 5, 3200, {}, 0, 180},
        {"WD000003", "2026-12-08T08:00:00Z", 5, 3100, {}, 0, 10},
        {"WD000004", "2026-12-01T08:00:00Z", {}, {}, {}, 0, {}},
    };
    history.timelines["WD000003"] = {
        {"u1", "2026-12-08T08:00:00Z", "events-clear", "done", "", "", "anna", "bench-1", "1.4.0"}};
    CHistoryBench bench(&history);
    CHistoryWindow& window = bench.window;
    // The shown rows' serials joined by spaces, so each filter step is checked in one comparison.
    const auto shown = [&window] {
        QStringList serials;
        for (const QStringList& row : Rows(window.Devices())) {
            serials << row[0];
        }
        return serials.join(' ');
    };
    QCOMPARE(shown(), QString("WD000001 WD000002 WD000003 WD000004"));
    QCOMPARE(window.ShownCount().text(), QString("4 of 4 devices shown"));
    // Both limit boxes stay disabled until their filter is ticked; they start at 180 days and 3300
    // mV.
    QVERIFY(!window.DueDays().isEnabled());
    QVERIFY(!window.BatteryLimit().isEnabled());
    QCOMPARE(window.DueDays().value(), 180);
    QCOMPARE(window.BatteryLimit().value(), 3300);
    window.Devices().setCurrentItem(window.Devices().topLevelItem(2));
    QCOMPARE(window.SelectedSerial(), QString("WD000003"));

    // Due alone: exactly 180 days is due, never serviced is due.
    QTest::mouseClick(&window.DueFilter(), Qt::LeftButton);
    QVERIFY(window.DueDays().isEnabled());
    QCOMPARE(shown(), QString("WD000001 WD000002 WD000004"));
    QCOMPARE(window.ShownCount().text(), QString("3 of 4 devices shown"));
    QCOMPARE(Rows(window.Devices()).last().last(), QString("never"));
    // The one selected is hidden: the first shown is, with its visits.
    QCOMPARE(window.SelectedSerial(), QString("WD000001"));
    QCOMPARE(window.Timeline().topLevelItemCount(), 0);
    // Up raises the limit to 181, so 180 days is no longer due.
    window.DueDays().setFocus();
    QTest::keyClick(&window.DueDays(), Qt::Key_Up);
    QCOMPARE(shown(), QString("WD000001 WD000004"));

    // Battery alone: equal to the limit is not below it; no reading is not low.
    QTest::mouseClick(&window.DueFilter(), Qt::LeftButton);
    QTest::mouseClick(&window.BatteryFilter(), Qt::LeftButton);
    QCOMPARE(shown(), QString("WD000002 WD000003"));
    window.BatteryLimit().setFocus();
    // Selecting all first makes the typed digits replace the old value rather than add to it.
    window.BatteryLimit().selectAll();
    QTest::keyClicks(&window.BatteryLimit(), "3200");
    QCOMPARE(window.BatteryLimit().value(), 3200);
    // 3200 is not below 3200, so only 3100 remains; it becomes the selection and its one timeline
    // row loads.
    QCOMPARE(shown(), QString("WD000003"));
    QCOMPARE(window.SelectedSerial(), QString("WD000003"));
    QCOMPARE(window.Timeline().topLevelItemCount(), 1);
    QCOMPARE(window.ShownCount().text(), QString("1 of 4 devices shown"));

    // Both: a device must meet both.
    window.BatteryLimit().setValue(3300);
    window.DueDays().setValue(180);
    QTest::mouseClick(&window.DueFilter(), Qt::LeftButton);
    QCOMPARE(shown(), QString("WD000002"));
    // None left: nothing selected, nothing to export; a new read keeps the filters.
    window.BatteryLimit().setValue(3000);
    QCOMPARE(shown(), QString());
    QCOMPARE(window.ShownCount().text(), QString("0 of 4 devices shown"));
    QVERIFY(window.SelectedSerial().isEmpty());
    QCOMPARE(window.Timeline().topLevelItemCount(), 0);
    QVERIFY(!Button(window, "Export CSV")->isEnabled());
    // A new device due at 300 days with 2900 mV passes both filters after Refresh, which keeps the
    // filters and their limits.
    history.devices.push_back({"WD000005", "2026-01-01T08:00:00Z", 5, 2900, {}, 0, 300});
    QTest::mouseClick(Button(window, "Refresh"), Qt::LeftButton);
    QCOMPARE(shown(), QString("WD000005"));
    QCOMPARE(window.ShownCount().text(), QString("1 of 5 devices shown"));
    QVERIFY(Button(window, "Export CSV")->isEnabled());
}

void HistoryWindowTest::KeyboardReachesEveryControlAndEscapeCloses() {
    CFakeHistory history;
    FillTwoDevices(history);
    CHistoryBench bench(&history);
    CHistoryWindow& window = bench.window;
    // The window must be active for the focus and key clicks to land in it.
    bench.window.activateWindow();
    window.DueFilter().setFocus();
    // A filter's limit is reached once its box is ticked.
    QTest::keyClick(&window.DueFilter(), Qt::Key_Space);
    QVERIFY(window.DueFilter().isChecked());
    // The expected tab order, ending with the four buttons found by accessible name.
    QList<QWidget*> order = {&window.DueFilter(), &window.DueDays(), &window.BatteryFilter(),
                             &window.Devices(), &window.Timeline()};
    for (const char* name : {"Export CSV", "Export PNG", "Refresh", "Close"}) {
        order << Button(window, name);
    }
    // Each step checks where the focus is, then tabs on; the first check confirms where it starts.
    for (QWidget* expected : order) {
        QCOMPARE(QApplication::focusWidget(), expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Every control says what it is.
    for (QWidget* control : order) {
        QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
    }
    QCOMPARE(window.Charts().accessibleName(), QString("Charts"));
    // The lists' labels take the focus to them with Alt.
    QTest::keyClick(&window, Qt::Key_V, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), &window.Timeline());

    // Escape hides the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void HistoryWindowTest::ExportsTheSelectedDeviceAsCsvAndPng() {
    CFakeHistory history;
    FillTwoDevices(history);
    CHistoryBench bench(&history);
    // The script answers the next file chooser with this path, so the click writes without a real
    // dialog.
    const QString csvPath = bench.files.filePath("WD001234.csv");
    bench.script.ChooseFile(csvPath);
    QTest::mouseClick(Button(bench.window, "Export CSV"), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // Event day rows come first in day and type order, then the visit rows; the visit without a
    // drift leaves its last field empty.
    QCOMPARE(QString::fromUtf8(csv.readAll()),
             QString("serial_number,row,day,type,type_name,events,recorded_utc,"
                     "battery_millivolts,clock_drift_seconds\r\n"
                     "WD001234,events,2026-12-01,0,Beacon,2,,,\r\n"
                     "WD001234,events,2026-12-01,1,Radar,4,,,\r\n"
                     "WD001234,events,2026-12-03,0,Beacon,6,,,\r\n"
                     "WD001234,visit,,,,,2026-11-20T09:00:00Z,3650,-5\r\n"
                     "WD001234,visit,,,,,2026-12-01T10:30:00Z,3610,\r\n"
                     "WD001234,visit,,,,,2026-12-15T08:00:00Z,3580,40\r\n"));
    // Success is reported in the window's message line with native separators, not in a box.
    QCOMPARE(bench.window.Message().text(),
             QString("Exported to %1").arg(QDir::toNativeSeparators(csvPath)));

    // Named without its ending: the chooser adds ".png".
    bench.script.ChooseFile(bench.files.filePath("charts"));
    QTest::mouseClick(Button(bench.window, "Export PNG"), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    const QImage picture(bench.files.filePath("charts.png"));
    QVERIFY(!picture.isNull());
    const CHistoryChartView& charts = bench.window.Charts();
    // The PNG is written in device pixels, the view's size times its pixel ratio, and equals the
    // view's Picture converted to the same format.
    QCOMPARE(picture.size(), charts.size() * charts.devicePixelRatioF());
    QCOMPARE(picture, charts.Picture().convertToFormat(picture.format()));

    // Cancelled: nothing written, nothing said.
    bench.script.ChooseFile({});
    QTest::mouseClick(Button(bench.window, "Export CSV"), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    // Only the two earlier exports remain, and no message box was shown.
    QCOMPARE(QDir(bench.files.path()).entryList(QDir::Files),
             (QStringList{"charts.png", "WD001234.csv"}));
    QVERIFY(bench.script.Boxes().empty());
}

void HistoryWindowTest::AnExportThatCannotBeWrittenSaysWhyAndLeavesNoFile() {
    CFakeHistory history;
    FillTwoDevices(history);
    CHistoryBench bench(&history);
    // A file where its folder should be.
    QFile blocker(bench.files.filePath("folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = bench.files.filePath("folder/WD001234.csv");
    // Press answers the error box that follows the chooser.
    bench.script.ChooseFile(path).Press();
    QTest::mouseClick(Button(bench.window, "Export CSV"), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    QCOMPARE(bench.script.Boxes().size(), std::size_t{1});
    QVERIFY2(bench.script.Texts().front().startsWith(
                 QString("The file %1 could not be written: ").arg(QDir::toNativeSeparators(path))),
             qPrintable(bench.script.Texts().front()));
    // The failed write leaves no partial file; only the blocking file is in the folder.
    QCOMPARE(QDir(bench.files.path()).entryList(QDir::Files), QStringList{"folder"});
    QVERIFY(!bench.window.Message().text().startsWith("Exported"));
}

void HistoryWindowTest::AFailingQueryShowsItsReason() {
    CFakeHistory history;
    FillTwoDevices(history);
    // Every query fails from here on, so the very first read, at construction, already fails.
    history.failure = "database is locked";
    CHistoryBench bench(&history);
    QCOMPARE(bench.window.Message().text(),
             QString("The history could not be read: database is locked"));
    QCOMPARE(bench.window.Devices().topLevelItemCount(), 0);
    QVERIFY(!Button(bench.window, "Export CSV")->isEnabled());

    // The list read, then the device's visits fail: said, and nothing of
    // them shown.
    history.failure.clear();
    // With the failure cleared, the list loads and the message hides.
    bench.window.Refresh();
    QVERIFY(!bench.window.Message().isVisible());
    // Only the later queries fail: the selection still moves, but the selected device's reads
    // fail.
    history.failure = "no such table: records";
    QTest::keyClick(&bench.window.Devices(), Qt::Key_Down);
    QCOMPARE(bench.window.SelectedSerial(), QString("WD004711"));
    QCOMPARE(bench.window.Message().text(),
             QString("The history could not be read: no such table: records"));
    QVERIFY(bench.window.Message().isVisible());
    QCOMPARE(bench.window.Timeline().topLevelItemCount(), 0);
    // With the selected device's data unread, the PNG export stays disabled.
    QVERIFY(!Button(bench.window, "Export PNG")->isEnabled());
}

void HistoryWindowTest::ShowsWhatARealHistoryRecorded() {
    CRecordedHistory recorded;
    QVERIFY(recorded.store != nullptr);
    // The window reads the SQLite store through the same query interface the fake implements.
    CHistoryBench bench(recorded.store.get());
    QVERIFY2(!bench.window.Message().isVisible(), qPrintable(bench.window.Message().text()));
    QCOMPARE(bench.window.Devices().topLevelItemCount(), 1);
    const QStringList device = Row(bench.window.Devices().topLevelItem(0));
    // Last seen is the second login's stamp from the counter clock; 3550 mV reads 3.55 V, a change
    // of -0.05 V from 3600 mV. Later columns are not compared.
    QCOMPARE(device.mid(0, 4),
             (QStringList{"WD001234", "2026-12-15 10:00:05", "3.55 V", "-0.05 V"}));
    QStringList kinds;
    for (const QStringList& row : Rows(bench.window.Timeline())) {
        kinds << row[1] + " " + row[2];
    }
    // The timeline lists the records in the order they were made, with the second login last.
    QCOMPARE(kinds,
             (QStringList{"Login done", "Events readout done", "Clock set done", "Login done"}));

    const QString path = bench.files.filePath("real.csv");
    bench.script.ChooseFile(path);
    QTest::mouseClick(Button(bench.window, "Export CSV"), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    QFile csv(path);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The three events become per-day counts per type, two of type 1 on the 14th and one of type 2
    // on the 15th, and each login becomes a visit row with its battery and drift.
    QCOMPARE(QString::fromUtf8(csv.readAll()),
             QString("serial_number,row,day,type,type_name,events,recorded_utc,"
                     "battery_millivolts,clock_drift_seconds\r\n"
                     "WD001234,events,2026-12-14,1,Radar,2,,,\r\n"
                     "WD001234,events,2026-12-15,2,Infrared,1,,,\r\n"
                     "WD001234,visit,,,,,2026-12-15T10:00:00Z,3600,-4\r\n"
                     "WD001234,visit,,,,,2026-12-15T10:00:05Z,3550,2\r\n"));
}

void HistoryWindowTest::TheMainWindowOpensItFromItsMenuAndShortcut() {
    CFakeHistory history;
    FillTwoDevices(history);
    {
        CWindowBench bench;
        bench.window->SetHistory(&history);
        QAction* item = HistoryMenuItem(*bench.window);
        QVERIFY(item != nullptr);
        // The item is a window action with Ctrl+H and, through ActionsContextMenu, also an entry
        // in the context menu.
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        QVERIFY(bench.window->actions().contains(item));
        QCOMPARE(bench.window->contextMenuPolicy(), Qt::ActionsContextMenu);
        item->trigger();
        CHistoryWindow* window = OpenHistoryWindow(*bench.window);
        QVERIFY(window != nullptr);
        // No device logged in: the first of the history's.
        QCOMPARE(window->SelectedSerial(), QString("WD001234"));
        QTest::keyClick(window, Qt::Key_Escape);
        // QTRY polls until the window has been hidden.
        QTRY_VERIFY(OpenHistoryWindow(*bench.window) == nullptr);

        // The shortcut, from a field of the main window, once logged in: on
        // the device logged in.
        LogIn(bench);
        // The main window must be active for Ctrl+H pressed in the serial field to trigger the
        // shortcut.
        bench.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
        QTest::keyClick(bench.Control(kSerialNumberEdit), Qt::Key_H, Qt::ControlModifier);
        window = OpenHistoryWindow(*bench.window);
        QVERIFY(window != nullptr);
        QCOMPARE(window->SelectedSerial(), QString("WD004711"));
    }
    // Without a history: the window says so.
    CWindowBench bench;
    // A null history still opens the window, which then shows the no-history message.
    bench.window->SetHistory(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
    QTest::keyClick(bench.window.get(), Qt::Key_H, Qt::ControlModifier);
    CHistoryWindow* window = OpenHistoryWindow(*bench.window);
    QVERIFY(window != nullptr);
    QVERIFY(window->Message().text().startsWith("No history in this run"));
}

void HistoryWindowTest::ALoginOfAKnownDeviceOffersItsHistory() {
    CFakeHistory history;
    FillTwoDevices(history);
    // The known pass runs first; then WD004711's timeline is erased from the same fake, and after
    // that login the offer button stays hidden.
    for (bool known : {true, false}) {
        if (!known) {
            history.timelines.erase("WD004711");
        }
        CWindowBench bench;
        bench.window->SetHistory(&history);
        QPushButton* offer = OfferButton(*bench.window);
        QVERIFY(offer != nullptr);
        QVERIFY(!offer->isVisible());
        LogIn(bench);
        QCOMPARE(offer->isVisible(), known);
        if (!known) {
            continue;
        }
        QCOMPARE(offer->accessibleName(), QString("History of WD004711"));
        // Beside the template's controls and the Folder button: on none of them.
        const QRect place = offer->geometry();
        // Template coordinates are dialog units; converting each with the dialog font gives the
        // pixel rectangles the offer button must not overlap.
        const CDialogUnits units(DialogFont());
        for (std::size_t i = 0; i < kMainWindowTemplate.controlCount; ++i) {
            const DialogControl& c = kMainWindowTemplate.controls[i];
            QVERIFY2(!units.ToPixels(c.x, c.y, c.cx, c.cy).intersects(place), c.text);
        }
        QVERIFY(!Button(*bench.window, "Readout folder")->geometry().intersects(place));
        // The button also sits above the status line.
        QVERIFY(place.bottom() < bench.window->StatusLine().geometry().top());
        // After the Folder button in the tab order.
        QPushButton* folder = Button(*bench.window, "Readout folder");
        // Tab from the Folder button must land on the offer button next.
        folder->setFocus();
        QTest::keyClick(folder, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), offer);
        // A click opens the history on the device that is logged in.
        QTest::mouseClick(offer, Qt::LeftButton);
        CHistoryWindow* window = OpenHistoryWindow(*bench.window);
        QVERIFY(window != nullptr);
        QCOMPARE(window->SelectedSerial(), QString("WD004711"));
    }
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::HistoryWindowTest)
#include "history_window_test.moc"
