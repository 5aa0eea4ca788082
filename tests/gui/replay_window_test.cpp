// The window on a replayed capture (tarvik --replay): a recorded login fills
// the fields as the recorded device's did, and a request the recording does
// not have ends the replay with a message box that names it.
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "app/control_ids.h"
#include "capture/usb_capture.h"
#include "modal_script.h"
#include "sim/replay_hid_platform.h"
#include "window/error_dlg.h"
#include "window/tarvik_dlg.h"

namespace tarvik::test {
namespace {

const std::string kFixture = std::string(TARVIK_SOURCE_DIR) + "/tests/fixtures/replay/info";

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<capture::CCaptureEvent> RecordedLogin() {
    std::vector<capture::CCaptureEvent> events;
    std::string error;
    if (!capture::ReadCapture(ReadText(kFixture + ".pcapng"), events, error)) {
        QTest::qFail(error.c_str(), __FILE__, __LINE__);
    }
    return events;
}

// The window on the device of a recording, told why the replay ended as the
// program tells it: in a message of its own once the write has returned, not
// in a message box inside the write.
struct CReplayBench {
    explicit CReplayBench(std::vector<capture::CCaptureEvent> events) {
        std::string error;
        auto platform = sim::CReplayHidPlatform::Create(
            std::move(events),
            [this](const std::string& why) {
                QTimer::singleShot(0, window.get(), [this, why] { window->ShowMessage(why); });
            },
            error);
        if (!platform) {
            QTest::qFail(error.c_str(), __FILE__, __LINE__);
            return;
        }
        window = std::make_unique<CTarvikDlg>(std::move(platform), CSettings{}, errors);
        window->show();
    }

    void Click(int id) { QTest::mouseClick(window->Control(id), Qt::LeftButton); }
    bool Idle() { return window->Session().Engine().Idle(); }

    CModalScript script;
    CErrorDlg errors;
    std::unique_ptr<CTarvikDlg> window;
};

}  // namespace

class ReplayWindowTest : public QObject {
    Q_OBJECT

private slots:
    void ARecordedLoginFillsTheFieldsAsTheDevicesDid();
    void ARequestNotRecordedEndsTheReplayInAMessageBox();
};

void ReplayWindowTest::ARecordedLoginFillsTheFieldsAsTheDevicesDid() {
    const nlohmann::json recorded = nlohmann::json::parse(ReadText(kFixture + ".json"));
    CReplayBench bench(RecordedLogin());
    QVERIFY(bench.window);

    bench.Click(kLoginButton);

    QTRY_VERIFY(bench.window->Session().Fields().m_loggedIn && bench.Idle());
    const CDeviceFields& fields = bench.window->Session().Fields();
    QCOMPARE(fields.m_serialNumber, recorded["serialNumber"].get<std::string>());
    QCOMPARE(fields.m_counterValues[8], recorded["counters"]["total"].get<std::uint32_t>());
    QVERIFY2(bench.script.Boxes().empty(), qPrintable(bench.script.Texts().join('\n')));
}

void ReplayWindowTest::ARequestNotRecordedEndsTheReplayInAMessageBox() {
    // The recording's first request changed from SR to VR: the window's
    // login sends SR first.
    std::vector<capture::CCaptureEvent> events = RecordedLogin();
    const auto first =
        std::find_if(events.begin(), events.end(), [](const capture::CCaptureEvent& e) {
            return e.kind == capture::CCaptureEvent::EKind::Output;
        });
    QVERIFY(first != events.end());
    QCOMPARE(int{first->data[2]}, 0x12);
    first->data[2] = 0x11;  // VR
    first->data[4] = 0x11 ^ 0x03;
    CReplayBench bench(std::move(events));
    QVERIFY(bench.window);
    bench.script.Press().Press().Press();

    bench.Click(kLoginButton);

    QTRY_VERIFY(bench.script.Done() && bench.Idle());
    // Why, beside what the write that failed makes the window say.
    const QStringList texts = bench.script.Texts();
    QCOMPARE(texts.size(), 3);
    QVERIFY2(texts.contains("Replay: request 1 differs from the recording: sent \"SR\", recorded "
                            "\"VR\""),
             qPrintable(texts.join('\n')));
    QVERIFY(!bench.window->Session().Fields().m_loggedIn);
    QTRY_VERIFY(bench.window->StatusLine().text().startsWith("No device connected."));
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::ReplayWindowTest)
#include "replay_window_test.moc"
