// Whether the window may try to open, from the environment alone.
#include <QtTest>
#include <map>
#include <string>

#include "window/window_system_check.h"

namespace tarvik::test {

// Runs one data-driven test under QTEST_GUILESS_MAIN, so no window platform is started and the
// check sees only the variables each row supplies.
class WindowSystemCheckTest : public QObject {
    Q_OBJECT

private slots:
    void RefusesOnlyWhereNoPlatformCanStart_data();
    void RefusesOnlyWhereNoPlatformCanStart();
};

void WindowSystemCheckTest::RefusesOnlyWhereNoPlatformCanStart_data() {
    QTest::addColumn<QStringList>("environment");  // NAME=value
    QTest::addColumn<bool>("refused");
    QTest::newRow("nothing set") << QStringList{} << true;
    // An empty value is refused just like an unset variable.
    QTest::newRow("an empty DISPLAY") << QStringList{"DISPLAY="} << true;
    QTest::newRow("X") << QStringList{"DISPLAY=:0"} << false;
    QTest::newRow("Wayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << false;
    QTest::newRow("a Wayland session") << QStringList{"XDG_SESSION_TYPE=wayland"} << false;
    QTest::newRow("offscreen, as the tests run")
        << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
    QTest::newRow("offscreen with arguments")
        << QStringList{"QT_QPA_PLATFORM=offscreen:fontengine=freetype"} << false;
    // A QT_QPA_PLATFORM list that names only xcb needs DISPLAY. A later offscreen entry in the
    // semicolon-separated list lets the row pass.
    QTest::newRow("X chosen without a display") << QStringList{"QT_QPA_PLATFORM=xcb"} << true;
    QTest::newRow("X chosen, offscreen after it")
        << QStringList{"QT_QPA_PLATFORM=xcb;offscreen"} << false;
    // An explicit xcb choice is not rescued by a Wayland display, so this row is still refused.
    QTest::newRow("X chosen over a Wayland display")
        << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"} << true;
}

void WindowSystemCheckTest::RefusesOnlyWhereNoPlatformCanStart() {
    QFETCH(QStringList, environment);
    QFETCH(bool, refused);
    std::map<std::string, std::string> variables;
    for (const QString& entry : environment) {
        // The name is the text before the first '=', and the value is everything after it. So
        // "DISPLAY=" sets DISPLAY to an empty string rather than leaving it unset.
        variables[entry.section('=', 0, 0).toStdString()] = entry.section('=', 1).toStdString();
    }
    // NoDisplayReason reads variables only through this lookup. The lookup returns null for names
    // the row lacks, so the process's own environment never enters a case.
    const std::string reason = NoDisplayReason([&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found != variables.end() ? found->second.c_str() : nullptr;
    });
    // An empty reason means the window may open; any text means it is refused.
    QCOMPARE(!reason.empty(), refused);
    if (refused) {
        // One line that points to what works instead.
        QVERIFY(reason.find('\n') == std::string::npos);
        QVERIFY(reason.find("tarvik-cli") != std::string::npos);
    }
}

}  // namespace tarvik::test

QTEST_GUILESS_MAIN(tarvik::test::WindowSystemCheckTest)
#include "window_system_check_test.moc"
