// A settings template loaded into the Features group: its values in the
// controls, those that differ from the device marked for eye and ear, and
// nothing written until Set.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/control_ids.h"
#include "modal_script.h"
#include "window/settings_comparison.h"
#include "window_bench.h"
#include "window_steps.h"

namespace tarvik::test {
namespace {

// What a marked control tells a screen reader.
QString Differs(const QString& deviceValue) {
    return QStringLiteral("Differs from the device, which holds: ") + deviceValue;
}

QString WriteTemplate(const CWindowBench& bench, const QByteArray& text) {
    const QString path = bench.files.filePath("template.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        QTest::qFail("the template could not be written", __FILE__, __LINE__);
    }
    return path;
}

// The button in the Features group that loads a template.
QPushButton* LoadButton(CWindowBench& bench) {
    for (QPushButton* button : bench.window->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Load template\u2026") && button->isVisible()) {
            return button;
        }
    }
    QTest::qFail("no Load template button", __FILE__, __LINE__);
    return nullptr;
}

// The controls marked as differing, each with what it says.
QMap<int, QString> Marked(CWindowBench& bench) {
    QMap<int, QString> marked;
    for (const int id : CSettingsComparison::ControlIds()) {
        QWidget* control = bench.Control(id);
        if (!control->accessibleDescription().isEmpty() || !control->toolTip().isEmpty() ||
            control->autoFillBackground()) {
            marked[id] = control->accessibleDescription();
            if (control->toolTip() != marked[id]) {
                marked[id] += " / tooltip " + control->toolTip();
            }
        }
    }
    return marked;
}

}  // namespace

class SettingsTemplateTest : public QObject {
    Q_OBJECT

private slots:
    void DifferingFieldsAreMarkedUntilSetWritesThem();
    void OnlyAfterALoginAndNeverFromABadFile();
    void RulesHoldAndANewLoginEndsTheComparison();
};

void SettingsTemplateTest::DifferingFieldsAreMarkedUntilSetWritesThem() {
    CWindowBench bench;
    LogIn(bench);
    // The key sensor and the sensor pause differ from the device; the LEDs and
    // the key blink count are as the device has them.
    bench.script.ChooseFile(
        WriteTemplate(bench, R"({"features": {"keySensor": true, "showLeds": false},
                                 "parameters": {"sensorPause": 900, "keyBlinkCount": 2}})"));
    QTest::mouseClick(LoadButton(bench), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    QCOMPARE(bench.script.Texts(), QStringList());
    QVERIFY(bench.Control<QCheckBox>(kKeySensorBox)->isChecked());
    QCOMPARE(bench.Control<QLineEdit>(kSensorPauseEdit)->text(), QString("900"));
    QCOMPARE(bench.Control<QLineEdit>(kPulseWidthEdit)->text(), QString("1000"));
    QVERIFY(bench.Control<QCheckBox>(kBeaconSensorBox)->isChecked());
    const QMap<int, QString> both = {{kKeySensorBox, Differs("off")},
                                     {kSensorPauseEdit, Differs("500")}};
    QCOMPARE(Marked(bench), both);
    QVERIFY(bench.Control(kSensorPauseEdit)->palette().color(QPalette::Base) !=
            bench.Control(kPulseWidthEdit)->palette().color(QPalette::Base));
    // Nothing is written by loading.
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) {
        QCOMPARE(d.Parameters().at(0x232), 500u);
        QCOMPARE(d.Parameters().at(0x260) & 0x8, 0u);
    });

    // A field edited back to the device's value is no longer marked.
    bench.Control<QLineEdit>(kSensorPauseEdit)->setText("500");
    QCOMPARE(Marked(bench), (QMap<int, QString>{{kKeySensorBox, Differs("off")}}));
    bench.Control<QLineEdit>(kSensorPauseEdit)->setText("900");
    QCOMPARE(Marked(bench), both);

    bench.script.Fill({{kPasswordEdit, "wardp0st"}});
    bench.Click(kSetFeaturesButton);
    QTRY_VERIFY(bench.script.Done() && bench.Idle());
    bench.platform->WithDevice([](sim::CVirtualWardpost& d) {
        QCOMPARE(d.Parameters().at(0x232), 900u);
        QCOMPARE(d.Parameters().at(0x260), 0x8Fu);
    });
    QTRY_COMPARE(Marked(bench), (QMap<int, QString>{}));
}

void SettingsTemplateTest::OnlyAfterALoginAndNeverFromABadFile() {
    CWindowBench bench;
    const QString path = WriteTemplate(bench, R"({"features": {"keySensr": true}})");
    // No device data to compare with: no file is asked for.
    bench.script.Press();
    QTest::mouseClick(LoadButton(bench), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    QCOMPARE(bench.script.Texts(),
             QStringList{"Please do a Login first. \nA settings template is compared with the "
                         "settings the login read from the device."});

    LogIn(bench);
    bench.script.ChooseFile(path).Press();
    QTest::mouseClick(LoadButton(bench), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    QCOMPARE(bench.script.Texts().size(), 2);
    QCOMPARE(bench.script.Texts().back(),
             "The settings template was not loaded: nothing changed.\n" + path +
                 ": unknown feature \"keySensr\" in \"features\"");
    QVERIFY(!bench.Control<QCheckBox>(kKeySensorBox)->isChecked());
    QCOMPARE(bench.Control<QLineEdit>(kSensorPauseEdit)->text(), QString("500"));
    QCOMPARE(Marked(bench), (QMap<int, QString>{}));
    // One the device already holds marks nothing, and says so.
    bench.script.ChooseFile(WriteTemplate(bench, R"({"parameters": {"sensorPause": 500}})"))
        .Press();
    QTest::mouseClick(LoadButton(bench), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    QCOMPARE(bench.script.Texts().back(),
             QString("The device holds the settings of this template."));
    QCOMPARE(Marked(bench), (QMap<int, QString>{}));
}

void SettingsTemplateTest::RulesHoldAndANewLoginEndsTheComparison() {
    sim::CWardpostProfile beaconOnly = sim::DefaultWardpostProfile();
    beaconOnly.sensorsFitted = 1;
    beaconOnly.parameters[0x260] = 0x11;  // the beacon, always on
    CWindowBench bench(beaconOnly);
    LogIn(bench);
    bench.script
        .ChooseFile(
            WriteTemplate(bench, R"({"features": {"radarSensor": true, "keySensor": true}})"))
        .Press();
    QTest::mouseClick(LoadButton(bench), Qt::LeftButton);
    QTRY_VERIFY(bench.script.Done());
    QCOMPARE(bench.script.Texts(), QStringList{"No radar sensor available on this wardpost"});
    QVERIFY(!bench.Control<QCheckBox>(kRadarSensorBox)->isChecked());
    QCOMPARE(Marked(bench), (QMap<int, QString>{{kKeySensorBox, Differs("off")}}));

    LogIn(bench);
    QVERIFY(!bench.Control<QCheckBox>(kKeySensorBox)->isChecked());
    QCOMPARE(Marked(bench), (QMap<int, QString>{}));
    // The comparison has ended: an edit now is the technician's own.
    bench.Control<QCheckBox>(kKeySensorBox)->setChecked(true);
    QCOMPARE(Marked(bench), (QMap<int, QString>{}));
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::SettingsTemplateTest)
#include "settings_template_test.moc"
