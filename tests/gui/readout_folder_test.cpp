// Where the window's readout files go: the folder the technician chose,
// remembered between runs, and the full path shown in Destination File.
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/control_ids.h"
#include "modal_script.h"
#include "window_bench.h"
#include "window_steps.h"

namespace tarvik::test {
namespace {

// The context menu's item, among the window's others.
QAction* ReadoutFolderItem(const QWidget& window) {
    for (QAction* action : window.actions()) {
        if (action->text() == QStringLiteral("Readout folder\u2026")) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

class ReadoutFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void FolderChosenInTheMenuIsRememberedBetweenRuns();
    void ReadoutGoesToTheChosenFolderAndShowsItsFullPath();
    void DocumentsFolderUntilOneIsChosen();

private:
    // Settings and a home of this test's own, never the user's.
    QTemporaryDir m_settings;
    QTemporaryDir m_home;
};

void ReadoutFolderTest::initTestCase() {
    // A home of the test's own: its documents folder is made and removed.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::HomeLocation), m_home.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void ReadoutFolderTest::init() {
    QDir(m_settings.path()).removeRecursively();
    QDir().mkpath(m_settings.path());
}

void ReadoutFolderTest::FolderChosenInTheMenuIsRememberedBetweenRuns() {
    QTemporaryDir chosen;
    {
        CWindowBench bench;
        QAction* item = ReadoutFolderItem(*bench.window);
        QVERIFY(item != nullptr);
        bench.script.ChooseFile(chosen.path());
        item->trigger();
        QTRY_VERIFY(bench.script.Done());
        QCOMPARE(QString::fromStdString(bench.Session().Readout().m_readoutDirectory),
                 chosen.path());
        // The button beside the Events group asks the same, starting there.
        QPushButton* button = nullptr;
        for (QPushButton* candidate : bench.window->findChildren<QPushButton*>()) {
            if (candidate->accessibleName() == "Readout folder") {
                button = candidate;
            }
        }
        QVERIFY(button != nullptr);
        QString startedAt;
        bench.script.Then([&](QWidget* window) {
            auto* chooser = qobject_cast<QFileDialog*>(window);
            startedAt = chooser->directory().path();
            chooser->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(bench.script.Done());
        QCOMPARE(startedAt, chosen.path());
    }
    // A new run starts with it.
    CErrorDlg errors;
    CTarvikDlg window(std::make_unique<sim::CSimulatedHidPlatform>(sim::DefaultWardpostProfile(),
                                                                   CSettings{}.usbVendorId),
                      CSettings{}, errors);
    QCOMPARE(QString::fromStdString(window.Session().Readout().m_readoutDirectory), chosen.path());
}

void ReadoutFolderTest::ReadoutGoesToTheChosenFolderAndShowsItsFullPath() {
    QTemporaryDir chosen;
    CWindowBench bench;
    LogIn(bench);
    bench.script.ChooseFile(chosen.path());
    ReadoutFolderItem(*bench.window)->trigger();
    QTRY_VERIFY(bench.script.Done());
    auto* destination = bench.Control<QLineEdit>(kDestinationFileEdit);
    // Already after the choice: where the next readout goes.
    QVERIFY(destination->text().startsWith(chosen.path() + "/WD004711_"));
    bench.script.Press();
    bench.Click(kReadEventsButton);
    QTRY_VERIFY(bench.script.Done() && bench.Idle());
    QCOMPARE(bench.script.Texts(), QStringList{"Events readout completed."});
    const QStringList files = QDir(chosen.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QCOMPARE(destination->text(), chosen.filePath(files.front()));
    // The field keeps the name: taking the controls does not make it a path.
    QVERIFY(bench.window->ControlsToFields());
    QCOMPARE(QString::fromStdString(bench.Session().Fields().m_destinationFile), files.front());
}

void ReadoutFolderTest::DocumentsFolderUntilOneIsChosen() {
    const auto startingFolder = [] {
        CErrorDlg errors;
        CTarvikDlg window(std::make_unique<sim::CSimulatedHidPlatform>(
                              sim::DefaultWardpostProfile(), CSettings{}.usbVendorId),
                          CSettings{}, errors);
        return QString::fromStdString(window.Session().Readout().m_readoutDirectory);
    };
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(documents.startsWith(m_home.path() + "/"));
    QDir(documents).removeRecursively();
    // Without a documents folder, the home folder rather than a failing readout.
    QCOMPARE(startingFolder(), QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    QVERIFY(QDir().mkpath(documents));
    QCOMPARE(startingFolder(), documents);
    QDir(documents).removeRecursively();
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::ReadoutFolderTest)
#include "readout_folder_test.moc"
