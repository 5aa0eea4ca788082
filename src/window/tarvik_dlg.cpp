#include "window/tarvik_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <array>
#include <vector>

#include "app/control_ids.h"
#include "device/field_view.h"
#include "frontend/local_time.h"
#include "frontend/settings_template_file.h"
#include "window/capture_menu_item.h"
#include "window/control_exchange.h"
#include "window/dialog_exchange.h"
#include "window/field_shading.h"
#include "window/password_dlg.h"
#include "window/readout_folder.h"
#include "window/update_dlg.h"

namespace tarvik {
namespace {

// Diagnostic lines for developers: QT_LOGGING_RULES="tarvik.trace.debug=true".
Q_LOGGING_CATEGORY(lcTrace, "tarvik.trace", QtInfoMsg)

// Each button and the session command it runs; Set Clock and Set Features
// take their input from the controls.
struct CommandBinding {
    int controlId;
    CCommandOutcome (CTarvikSession::*command)();
};

constexpr std::array<CommandBinding, 8> kCommands = {{
    {kLoginButton, &CTarvikSession::Login},
    {kReadCountersButton, &CTarvikSession::ReadCounters},
    {kClearCountersButton, &CTarvikSession::ClearCounters},
    {kReadEventsButton, &CTarvikSession::ReadEvents},
    {kClearEventsButton, &CTarvikSession::ClearEvents},
    {kUpdateButton, &CTarvikSession::Update},
    {kPasswordButton, &CTarvikSession::ChangePassword},
    {kModifyButton, &CTarvikSession::Modify},
}};

// The feature check boxes whose clicks carry a rule.
struct FeatureBoxBinding {
    int controlId;
    EFeature feature;
};

constexpr std::array<FeatureBoxBinding, 5> kRuledBoxes = {{
    {kRadarAndInfraredBox, EFeature::RadarAndInfrared},
    {kBeaconSensorBox, EFeature::BeaconSensor},
    {kBeaconAlwaysOnBox, EFeature::BeaconAlwaysOn},
    {kRadarSensorBox, EFeature::RadarSensor},
    {kInfraredSensorBox, EFeature::InfraredSensor},
}};

// What the PC time button fills.
const std::vector<int> kClockControls = {kYearCombo, kMonthCombo,  kDateCombo,
                                         kHourCombo, kMinutesEdit, kSecondsEdit};

// Editable only for devices that keep blink and pause settings.
constexpr std::array<int, 4> kBlinkEdits = {kSensorBlinkCountEdit, kSensorPauseEdit,
                                            kKeyBlinkCountEdit, kKeyBlinkPauseEdit};

}  // namespace

CTarvikDlg::CTarvikDlg(std::unique_ptr<CHidPlatform> platform, const CSettings& settings,
                       CErrorDlg& errorWindow)
    : CTemplateDialog(kMainWindowTemplate, nullptr),
      m_errorWindow(errorWindow),
      m_statusLine(new CStatusLineView(*this)),
      m_readoutProgress(kReadoutProgressTemplate, kReadoutProgressBar,
                        [this] { Session().Cancel(); }),
      m_updateProgress(kUpdateProgressTemplate, kUpdateProgressBar, [this] { Session().Cancel(); }),
      m_runtime(capture::CapturingPlatformOf(std::move(platform)), *this, settings),
      m_messageBoxes([this](const std::string& text) { ShowMessageBox(this, text); }) {
    setWindowIcon(QIcon(QStringLiteral(":/tarvik.svg")));
    m_errorWindow.SetOwner(this);
    LimitEdits(*this);
    ConnectCommands();
    AddAboutMenuItem();
    AddServiceVisitChoice(AddTemplateChoice(AddHistoryChoice(AddReadoutFolderChoice())));
    new CCaptureMenuItem(*this, static_cast<capture::CCapturingPlatform&>(m_runtime.Platform()),
                         [this](const std::string& text) { ShowMessage(text); });
    // A missing device is reported when the user presses Login; one that is
    // there but cannot be opened is worth a word at once.
    if (!m_runtime.Start()) {
        m_openHint = m_runtime.Driver().LastOpenError();
    }
    Control(kCancelId)->setFocus();
}

CTarvikDlg::~CTarvikDlg() {
    // Its visit works on the session, which goes before the window's children.
    delete m_visitWindow;
    m_readoutProgress.Destroy();
    m_updateProgress.Destroy();
}

void CTarvikDlg::ConnectCommands() {
    // The window shows each refusal as it happens; the outcome adds nothing here.
    for (const CommandBinding& binding : kCommands) {
        connect(ControlAs<QAbstractButton>(binding.controlId), &QAbstractButton::clicked, this,
                [this, command = binding.command] { (Session().*command)(); });
    }
    connect(ControlAs<QAbstractButton>(kSetClockButton), &QAbstractButton::clicked, this,
            [this] { Session().SetClock(FromControls(*this, Session().Fields(), ClockOf)); });
    connect(ControlAs<QAbstractButton>(kSetFeaturesButton), &QAbstractButton::clicked, this,
            [this] {
                Session().SetFeatures(FromControls(*this, Session().Fields(), FeatureSettingsOf));
            });
    for (const FeatureBoxBinding& box : kRuledBoxes) {
        connect(ControlAs<QAbstractButton>(box.controlId), &QAbstractButton::clicked, this,
                [this, feature = box.feature] { Session().OnFeatureBoxClicked(feature); });
    }
    connect(ControlAs<QAbstractButton>(kPcTimeButton), &QAbstractButton::clicked, this,
            &CTarvikDlg::ShowPcTime);
}

void CTarvikDlg::ShowPcTime() {
    CDeviceFields pcTime;
    ShowClock(pcTime, ClockFromLocalTime(LocalTime()));
    tarvik::FieldsToControls(pcTime, *this, kClockControls);
}

void CTarvikDlg::AddAboutMenuItem() {
    // Qt reaches no system menu on every platform: the window's own context
    // menu carries the item instead, and F1 reaches it from any control.
    auto* about = new QAction(QString::fromUtf8(kAboutMenuText), this);
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, &CTarvikDlg::ShowAboutBox);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setToolTip(QStringLiteral("About Tarvik: press F1, or right-click the window's background"));
}

QPushButton* CTarvikDlg::AddChoice(const CWindowChoice& choice, void (CTarvikDlg::*command)(),
                                   QWidget* before) {
    auto* menuItem = new QAction(QString::fromUtf8(choice.menuText), this);
    menuItem->setShortcut(choice.shortcut);
    connect(menuItem, &QAction::triggered, this, command);
    addAction(menuItem);
    auto* button = new QPushButton(QString::fromUtf8(choice.buttonText), this);
    button->setGeometry(CDialogUnits(DialogFont()).ToPixels(choice.x, choice.y, choice.width, 14));
    button->setAccessibleName(QString::fromUtf8(choice.accessibleName));
    button->setToolTip(QString::fromUtf8(choice.toolTip));
    connect(button, &QPushButton::clicked, this, command);
    setTabOrder(before, button);
    return button;
}

QPushButton* CTarvikDlg::AddReadoutFolderChoice() {
    Session().Readout().m_readoutDirectory = PathForFiles(StoredReadoutFolder());
    // Beside the Events group, in the column of the command buttons; after
    // the template's controls in the tab order.
    return AddChoice({"Readout folder\u2026", "Folder\u2026", "Readout folder",
                      "Choose the folder readout files are made in", 480, 222, 50},
                     &CTarvikDlg::ChooseReadoutFolder,
                     Control(Template().tabOrder[Template().tabOrderCount - 1]));
}

void CTarvikDlg::ChooseReadoutFolder() {
    const QString folder =
        tarvik::ChooseReadoutFolder(this, PathForDisplay(Session().Readout().m_readoutDirectory));
    if (folder.isEmpty()) {
        return;
    }
    StoreReadoutFolder(folder);
    Session().Readout().m_readoutDirectory = PathForFiles(folder);
    FieldsToControls();
}

QPushButton* CTarvikDlg::AddHistoryChoice(QWidget* before) {
    // Under the Folder button, in the column of the command buttons; shown
    // once a login read a device the history knows.
    m_historyButton = AddChoice({"History\u2026", "History\u2026", "History", "", 480, 250, 50,
                                 QKeySequence(Qt::CTRL | Qt::Key_H)},
                                &CTarvikDlg::ShowHistory, before);
    m_historyButton->hide();
    return m_historyButton;
}

void CTarvikDlg::SetHistory(history::CHistoryQueries* queries) {
    m_history = queries;
    // The window read the history it was made with.
    delete m_historyWindow;
    const CSessionStatus status = Session().Status();
    m_historyOfferedFor = status.FieldsCurrent() ? status.shownDevice : std::string();
    OfferHistoryOf(m_historyOfferedFor);
}

void CTarvikDlg::ShowHistory() {
    const QString serial = QString::fromStdString(Session().Status().shownDevice);
    if (m_historyWindow == nullptr) {
        m_historyWindow = new CHistoryWindow(m_history, this);
        m_historyWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_historyWindow->Refresh(serial);
    m_historyWindow->show();
    m_historyWindow->raise();
    m_historyWindow->activateWindow();
}

void CTarvikDlg::OfferHistoryOf(const std::string& serial) {
    std::optional<std::vector<history::CTimelineEntry>> timeline;
    if (m_history != nullptr && !serial.empty()) {
        timeline = m_history->Timeline(serial);
    }
    // A history that cannot answer now offers nothing; the menu's item still
    // opens the window, which says why.
    const bool known = timeline && !timeline->empty();
    if (known) {
        const QString name = QStringLiteral("History of %1").arg(QString::fromStdString(serial));
        m_historyButton->setAccessibleName(name);
        m_historyButton->setToolTip(name + QStringLiteral(" (Ctrl+H)"));
    }
    m_historyButton->setVisible(known);
}

QPushButton* CTarvikDlg::AddTemplateChoice(QWidget* before) {
    // Above the Features group's Set button, which writes what it loads.
    QPushButton* button = AddChoice(
        {"Load settings template\u2026", "Load template\u2026", "Load settings template",
         "Put a settings template's values into the features and mark those that differ from "
         "the device; Set writes them",
         386, 307, 60},
        &CTarvikDlg::LoadSettingsTemplate, before);
    // Marked again as the technician edits: a field edited back to the
    // device's value is no longer marked.
    for (const int id : CSettingsComparison::ControlIds()) {
        if (auto* box = qobject_cast<QCheckBox*>(Control(id))) {
            connect(box, &QCheckBox::toggled, this, &CTarvikDlg::MarkDifferingSettings);
        } else {
            connect(ControlAs<QLineEdit>(id), &QLineEdit::textChanged, this,
                    &CTarvikDlg::MarkDifferingSettings);
        }
    }
    return button;
}

void CTarvikDlg::LoadSettingsTemplate() {
    const auto loggedIn = [this] {
        return Session().Status().FieldsCurrent() && Session().KnownOnDevice() &&
               Session().Engine().Idle();
    };
    if (!loggedIn()) {
        ShowMessage(
            "Please do a Login first. \nA settings template is compared with the settings the "
            "login read from the device.");
        return;
    }
    QFileDialog chooser(this, QStringLiteral("Choose a settings template"), QString(),
                        QStringLiteral("Settings Templates (*.json)"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return;
    }
    const std::string path = PathForFiles(chooser.selectedFiles().front());
    CSettingsTemplate wanted;
    std::string error;
    if (!frontend::ReadSettingsTemplateFile(path, wanted, error)) {
        ShowMessage("The settings template was not loaded: nothing changed.\n" + error);
        return;
    }
    // The device may have gone while the chooser was open.
    if (!loggedIn()) {
        return;
    }
    const CDeviceState& device = *Session().KnownOnDevice();
    for (const std::string& message :
         m_settingsComparison.Load(KeptBy(wanted, device.softwareVersion), device.sensorsFitted)) {
        ShowMessage(message);
    }
    MarkDifferingSettings();
    if (!m_settingsComparison.Comparing()) {
        ShowMessage("The device holds the settings of this template.");
    }
}

void CTarvikDlg::MarkDifferingSettings() {
    const std::optional<CDeviceState>& device = Session().KnownOnDevice();
    m_settingsComparison.Mark(device ? std::optional<CFeatureSettings>(device->settings)
                                     : std::nullopt);
}

void CTarvikDlg::AddServiceVisitChoice(QWidget* before) {
    // Under Password, in the column of the command buttons.
    AddChoice({"Service visit\u2026", "Service visit\u2026", "Service visit",
               "Log in, read out, clear, set the clock, check the battery and the settings, as "
               "a checklist",
               480, 150, 50},
              &CTarvikDlg::ShowServiceVisit, before);
}

void CTarvikDlg::ShowServiceVisit() {
    if (m_visitWindow == nullptr) {
        m_visitWindow = new CServiceVisitDlg(Session(), this);
    }
    m_visitWindow->show();
    m_visitWindow->raise();
    m_visitWindow->activateWindow();
}

void CTarvikDlg::ShowAboutBox() {
    CTemplateDialog about(kAboutTemplate, this);
    // The template's line names the product; the build's own version goes
    // on a line of its own under it.
    auto* version = new QLabel(QStringLiteral("Program version %1").arg(TARVIK_VERSION), &about);
    version->setGeometry(CDialogUnits(DialogFont()).ToPixels(42, 26, 114, 8));
    about.exec();
}

void CTarvikDlg::OnOK() {
    // While a sequence runs the fields are its own: the controls are not taken.
    if (Session().Engine().Idle() ? ControlsToFields() : MayQuit()) {
        accept();
    }
}

void CTarvikDlg::reject() {
    if (MayQuit()) {
        CTemplateDialog::reject();
    }
}

bool CTarvikDlg::MayQuit() {
    const std::string warning = Session().QuitWarning();
    if (warning.empty()) {
        return true;
    }
    if (!Confirm(warning, "Quit while working")) {
        return false;
    }
    // It may have ended by itself while the question was open.
    Session().EndRunningSequence();
    return true;
}

void CTarvikDlg::keyPressEvent(QKeyEvent* event) {
    // A push button with the focus takes Enter itself.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            OnOK();
            return;
        }
    }
    CTemplateDialog::keyPressEvent(event);
}

void CTarvikDlg::ShowMessage(const std::string& text) {
    m_messageBoxes.Show(text);
}

bool CTarvikDlg::Confirm(const std::string& text, const std::string& caption) {
    return AskOkOrCancel(this, text, caption);
}

void CTarvikDlg::Beep() {
    QApplication::beep();
}

void CTarvikDlg::ShowError(const std::string& text) {
    m_errorWindow.ShowError(text);
}

void CTarvikDlg::Trace(const std::string& line) {
    qCDebug(lcTrace).noquote() << QString::fromStdString(line).trimmed();
}

void CTarvikDlg::FieldsToControls() {
    tarvik::FieldsToControls(Session().Fields(), *this);
    // Destination File shows where the readout file goes, folder and all;
    // the field keeps the file's name.
    const std::string& name = Session().Fields().m_destinationFile;
    if (!name.empty() && name != CDeviceFields{}.m_destinationFile) {
        auto* edit = ControlAs<QLineEdit>(kDestinationFileEdit);
        edit->setText(QFileInfo(PathForDisplay(Session().Readout().FilePath())).absoluteFilePath());
        edit->setToolTip(edit->text());
        // The file's name at the end is what tells one readout from another.
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
    }
}

bool CTarvikDlg::ControlsToFields() {
    // The read-only Destination File shows a path, not the field's name.
    const std::string destinationFile = Session().Fields().m_destinationFile;
    const bool taken = tarvik::ControlsToFields(Session().Fields(), *this);
    Session().Fields().m_destinationFile = destinationFile;
    return taken;
}

void CTarvikDlg::SetBlinkFieldsEditable(bool editable) {
    for (int id : kBlinkEdits) {
        ControlAs<QLineEdit>(id)->setReadOnly(!editable);
    }
}

bool CTarvikDlg::RunPasswordDialog(const PasswordCheck& check) {
    CPwdDlg dialog(this, check);
    return dialog.exec() == QDialog::Accepted;
}

bool CTarvikDlg::RunChangePasswordDialog(const NewPasswordCheck& check, std::string& newPassword) {
    CChangePwdDlg dialog(this, check);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    newPassword = dialog.NewPassword();
    return true;
}

CProgressDlg& CTarvikDlg::Progress(EProgressWindow window) {
    return window == EProgressWindow::Readout ? m_readoutProgress : m_updateProgress;
}

void CTarvikDlg::ShowProgressWindow(EProgressWindow window) {
    Progress(window).Create(this);
}

void CTarvikDlg::CloseProgressWindow(EProgressWindow window) {
    Progress(window).Destroy();
}

void CTarvikDlg::SetProgress(EProgressWindow window, int percent) {
    Progress(window).SetProgress(percent);
}

void CTarvikDlg::SetProgressText(EProgressWindow window, const std::string& text) {
    Progress(window).SetText(text);
}

bool CTarvikDlg::ChooseModificationFile(std::string& path) {
    QFileDialog chooser(this, QStringLiteral("Choose a modification file"), QString(),
                        QStringLiteral("Modification Files (*.mod)"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return false;
    }
    path = chooser.selectedFiles().front().toStdString();
    return true;
}

bool CTarvikDlg::RunUpdateDialog(CUpdateDialogValues& values) {
    CUpdateDlg dialog(this, values);
    return dialog.exec() == QDialog::Accepted;
}

void CTarvikDlg::StartTimer(int id, std::uint32_t periodMs) {
    m_runtime.Loop().StartTimer(id, periodMs);
}

void CTarvikDlg::StopTimer(int id) {
    m_runtime.Loop().StopTimer(id);
}

std::tm CTarvikDlg::LocalTime() {
    return frontend::LocalTimeNow();
}

void CTarvikDlg::ShowStatus(const CSessionStatus& status) {
    m_statusLine->Show(status);
    if (status.FieldsCurrent() && status.shownDevice != m_historyOfferedFor) {
        m_historyOfferedFor = status.shownDevice;
        OfferHistoryOf(status.shownDevice);
    }
    ShadeDeviceFields(*this, status.FieldsCurrent());
    // After the greying, whose palette it keeps; a login or a write may have
    // changed what the device holds.
    MarkDifferingSettings();
    if (m_visitWindow != nullptr) {
        m_visitWindow->StatusChanged();
    }
}

}  // namespace tarvik
