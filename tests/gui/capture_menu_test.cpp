// The context menu's "Capture to file…": a capture started and stopped in the
// middle of a session, and a file that exists already.

#include <QAction>
#include <QFile>
#include <QtTest>
#include <string>
#include <vector>

#include "capture/usb_capture.h"
#include "modal_script.h"
#include "window_bench.h"
#include "window_steps.h"

namespace tarvik::test {
namespace {

using capture::CCaptureEvent;
using EKind = CCaptureEvent::EKind;

const QString kStartText = QStringLiteral("Capture to file\u2026");
const QString kStopText = QStringLiteral("Stop capture");

// The context menu's item that reads `text`; null when there is none.
QAction* MenuItem(CWindowBench& bench, const QString& text) {
    for (QAction* action : bench.window->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// The capture's events, as "attach V:P", "out" and "in".
QStringList Events(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {"cannot open " + path};
    }
    const QByteArray bytes = file.readAll();
    std::vector<CCaptureEvent> events;
    std::string error;
    if (!capture::ReadCapture(std::string(bytes.constData(), std::size_t(bytes.size())), events,
                              error)) {
        return {QString::fromStdString(error)};
    }
    QStringList kinds;
    for (const CCaptureEvent& event : events) {
        kinds << (event.kind == EKind::Attach
                      ? QStringLiteral("attach %1:%2").arg(event.vendorId).arg(event.productId)
                  : event.kind == EKind::Output ? QStringLiteral("out")
                                                : QStringLiteral("in"));
    }
    return kinds;
}

}  // namespace

class CaptureMenuTest : public QObject {
    Q_OBJECT

private slots:
    void StartsMidSessionWithTheOpenDeviceAndStops();
    void AnExistingFileIsRefused();
};

void CaptureMenuTest::StartsMidSessionWithTheOpenDeviceAndStops() {
    CWindowBench bench;
    LogIn(bench);  // before the capture: not in it
    const QString path = bench.files.filePath("session.pcapng");
    QAction* start = MenuItem(bench, kStartText);
    QVERIFY(start != nullptr);

    bench.script.ChooseFile(path);
    start->trigger();
    QTRY_VERIFY(bench.script.Done());
    QCOMPARE(bench.script.Texts(), QStringList());
    QCOMPARE(start->text(), kStopText);
    // The device open now is shown at once, before any report.
    const QString wardpost = QStringLiteral("attach %1:2").arg(CSettings{}.usbVendorId);
    QCOMPARE(Events(path), QStringList{wardpost});

    LogIn(bench);
    start->trigger();
    QCOMPARE(start->text(), kStartText);
    const QStringList captured = Events(path);
    LogIn(bench);  // after the capture: not in it either
    QCOMPARE(Events(path), captured);

    QVERIFY(captured.size() > 3);
    QCOMPARE(captured.front(), wardpost);
    QCOMPARE(captured.count(wardpost), 1);
    // Each request answered: as many inputs as outputs at least.
    QCOMPARE(captured.at(1), QStringLiteral("out"));
    QVERIFY(captured.count("in") >= captured.count("out"));
}

void CaptureMenuTest::AnExistingFileIsRefused() {
    CWindowBench bench;
    const QString path = bench.files.filePath("taken.pcapng");
    {
        QFile taken(path);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("an earlier capture");
    }

    bench.script.ChooseFile(path).Press();
    MenuItem(bench, kStartText)->trigger();
    QTRY_VERIFY(bench.script.Done());
    QCOMPARE(bench.script.Texts(),
             QStringList{"Capture file " + path + " exists already; it is not overwritten."});
    QVERIFY(MenuItem(bench, kStartText) != nullptr);
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an earlier capture"));
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::CaptureMenuTest)
#include "capture_menu_test.moc"
