/*
 * Runs a service visit through a dialog: one line per step with a check box, its options, its
 * state and what it did, then a report. Start turns the ticked boxes and options into a checked
 * CVisitPlan and creates a CServiceVisit on the session. The visit advances one step at a time.
 * NextStep starts a step only when the session's engine is idle and no other modal box is open. A
 * status change or a closing box posts NextStep again through a zero timer. ShowSteps repaints
 * every line from the visit's results, and ShowEnd shows the report once no step is left.
 */
#include "window/service_visit_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/tarvik_session.h"
#include "frontend/settings_template_file.h"
#include "window/dialog_exchange.h"
#include "window/readout_folder.h"

namespace tarvik {
namespace {

// Each step's check box: its text, with the key that reaches it, and its
// name for a screen reader.
struct StepCaption {
    // The check box text, where '&' marks its access key.
    const char* text;
    // The same caption without the '&'. It is the box's accessible name and starts the accessible
    // texts of the state label.
    const char* name;
};

// Indexed by EVisitStep. The steps with options carry them after the text.
constexpr std::array<StepCaption, kVisitStepCount> kStepCaptions = {{
    {"&Login", "Login"},
    {"&Read out the events into the readout folder", "Read out the events"},
    {"Cl&ear the events", "Clear the events"},
    {"Set the &clock if it is off by", "Set the clock"},
    {"Check the &battery: warn below", "Check the battery"},
    {"Compare the se&ttings with the template", "Compare the settings"},
    {"&Final login to verify", "Final login"},
}};

// How a step's state shows: a sign before its word, so that it reads without
// its colour, and the colour for a glance down the list.
struct StateLook {
    // Shown before the state's word, so the state can be read without its colour.
    const char* sign;
    const char* colour;  // empty: the text's own
};

// Indexed by EVisitStepState.
constexpr std::array<StateLook, 6> kStateLooks = {{
    {"\u00b7", "#6b6b6b"},
    {"\u25b6", ""},
    {"\u2713", "#1b6e20"},
    {"!", "#9a5b00"},
    {"\u2717", "#b3261e"},
    {"\u2013", "#6b6b6b"},
}};

// The lowest and highest drift in seconds the clock step may be told to
// tolerate, and the highest battery threshold in millivolts.
constexpr int kLowestClockThreshold = 1;
// The spin box's range runs from 1 second up to 3600 seconds, one hour.
constexpr int kHighestClockThreshold = 3600;
// The validator's upper bound. An entry above it, or below 1, is not acceptable input, and
// PlanOfControls refuses it.
constexpr int kHighestBatteryThreshold = 99999;

// How much of what a step did shows on a line, and of the report at once,
// in characters and lines.
constexpr int kStepTextColumns = 56;
// kReportColumns and kReportLines set the report's minimum size: 100 widths of 'x' in the fixed
// font by 24 line spacings.
constexpr int kReportColumns = 100;
constexpr int kReportLines = 24;

// The enum's value indexes m_lines, kStepCaptions and the results, so the caption rows must follow
// EVisitStep's order.
std::size_t Index(EVisitStep step) {
    return static_cast<std::size_t>(step);
}

// The state's value indexes kStateLooks, so its six rows must follow EVisitStepState's order.
const StateLook& LookOf(EVisitStepState state) {
    return kStateLooks[static_cast<std::size_t>(state)];
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A check box's option after it on its line, with its name for a screen
// reader and what it means in its tip.
template <class Control>
Control* Option(Control* control, const QString& name, const QString& tip) {
    // Returns the control it was given, so the option can be built and labelled inside the
    // constructor's initializer list.
    control->setAccessibleName(name);
    control->setToolTip(tip);
    return control;
}

QLabel* SelectableLine(QWidget* parent) {
    // Plain text shows a path or a device's text literally, even when it holds markup characters.
    // It is selectable so it can be copied, and it wraps so a long line does not widen the dialog.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The option controls are made in the initializer list and placed later by StepLines, each next to
// its own step's box.
CServiceVisitDlg::CServiceVisitDlg(CTarvikSession& session, QWidget* parent)
    : QDialog(parent),
      m_session(session),
      m_clockThreshold(Option(new QSpinBox(this), QStringLiteral("Clock drift threshold"),
                              QStringLiteral("The clock is set to the PC's time when it is "
                                             "this many seconds or more off"))),
      m_batteryThreshold(Option(new QLineEdit(this), QStringLiteral("Battery warning threshold"),
                                QStringLiteral("In millivolts; left empty, the device's own low "
                                               "mark, at which its batteries want replacing"))),
      m_templateFile(Option(new QLineEdit(this), QStringLiteral("Settings template file"),
                            QStringLiteral("The settings template the device is compared with"))),
      m_chooseTemplate(Option(new QPushButton(QStringLiteral("File\u2026"), this),
                              QStringLiteral("Choose the settings template file"),
                              QStringLiteral("Choose the settings template file"))),
      m_applyTemplate(Option(new QCheckBox(QStringLiteral("&Write the template's settings where "
                                                          "the device differs"),
                                           this),
                             QStringLiteral("Write the template's settings"),
                             QStringLiteral("Otherwise the differences are only reported"))),
      m_readoutFolder(SelectableLine(this)),
      m_report(new QPlainTextEdit(this)),
      m_reportFile(SelectableLine(this)),
      m_start(new QPushButton(QStringLiteral("&Start"), this)),
      m_close(new QPushButton(QStringLiteral("Close"), this)) {
    setWindowTitle(QStringLiteral("Service visit"));
    // A default plan gives the starting clock threshold here; in StepLines it also decides which
    // boxes start ticked.
    const CVisitPlan defaults;
    m_clockThreshold->setRange(kLowestClockThreshold, kHighestClockThreshold);
    m_clockThreshold->setValue(static_cast<int>(defaults.clockThresholdSeconds));
    m_clockThreshold->setSuffix(QStringLiteral(" s"));
    // An empty field is never checked by PlanOfControls and means the device's own low mark. A
    // filled one must fit the validator.
    m_batteryThreshold->setValidator(new QIntValidator(1, kHighestBatteryThreshold, this));
    m_batteryThreshold->setPlaceholderText(QStringLiteral("low mark"));
    // About twelve digit widths in the dialog's font, more than the five digits the validator
    // allows.
    m_batteryThreshold->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("9")) * 12);
    m_templateFile->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30);
    m_readoutFolder->setAccessibleName(QStringLiteral("Readout folder"));
    m_report->setReadOnly(true);
    m_report->setAccessibleName(QStringLiteral("Visit report"));
    m_report->setPlaceholderText(QStringLiteral("The visit's report shows here when it ends."));
    m_report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The whole report of a visit without scrolling, its paths on one line.
    m_report->setMinimumSize(
        QFontMetrics(m_report->font()).horizontalAdvance(QLatin1Char('x')) * kReportColumns,
        QFontMetrics(m_report->font()).lineSpacing() * kReportLines);
    m_reportFile->setAccessibleName(QStringLiteral("Report file"));
    m_start->setAccessibleName(QStringLiteral("Start"));
    m_start->setToolTip(QStringLiteral("Run the ticked steps on the device on the line"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    // With auto-default off on every button, pressing Enter in an edit does not press Start, Close
    // or the file button.
    for (QPushButton* button : {m_chooseTemplate, m_start, m_close}) {
        button->setAutoDefault(false);
    }

    auto* reportLabel = new QLabel(QStringLiteral("Visit re&port"), this);
    reportLabel->setBuddy(m_report);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    // StepLines fills m_lines, which ShowSteps and EnableControls below read, so it must run
    // before them.
    layout->addLayout(StepLines());
    layout->addWidget(m_readoutFolder);
    layout->addWidget(reportLabel);
    layout->addWidget(m_report, 1);
    layout->addWidget(m_reportFile);
    layout->addLayout(buttons);

    connect(m_chooseTemplate, &QPushButton::clicked, this, &CServiceVisitDlg::ChooseTemplateFile);
    connect(m_start, &QPushButton::clicked, this, &CServiceVisitDlg::Start);
    // Close goes through reject, which cancels a running visit instead of closing the dialog.
    connect(m_close, &QPushButton::clicked, this, &CServiceVisitDlg::reject);
    // With no visit yet, each line shows a default CVisitStepResult for its step.
    ShowSteps();
    EnableControls();
}

CServiceVisitDlg::~CServiceVisitDlg() = default;

// Builds a grid. Row 0 holds the headings, then each step gets a row with its box and options in
// column 0, its state in column 1 and its text in column 2. The Settings step adds a row for the
// apply box, so every row after it sits one further down.
QLayout* CServiceVisitDlg::StepLines() {
    const CVisitPlan defaults;
    auto* steps = new QGridLayout;
    // Only the text column takes spare width.
    steps->setColumnStretch(2, 1);
    steps->setHorizontalSpacing(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 2);
    int row = 0;
    const QStringList headings = {QStringLiteral("Step"), QStringLiteral("State"),
                                  QStringLiteral("What it did")};
    for (int column = 0; column < headings.size(); ++column) {
        auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(headings[column]), this);
        steps->addWidget(heading, row, column);
    }
    for (std::size_t i = 0; i < kVisitStepCount; ++i) {
        ++row;
        StepLine& line = m_lines[i];
        line.box = new QCheckBox(QString::fromUtf8(kStepCaptions[i].text), this);
        line.box->setAccessibleName(QString::fromUtf8(kStepCaptions[i].name));
        line.box->setChecked(defaults.steps[i]);
        line.state = new QLabel(this);
        line.text = SelectableLine(this);
        line.text->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) *
                                   kStepTextColumns);
        // Toggling a box enables or disables its line's options at once.
        connect(line.box, &QCheckBox::toggled, this, &CServiceVisitDlg::EnableControls);

        auto* step = new QHBoxLayout;
        step->addWidget(line.box);
        switch (static_cast<EVisitStep>(i)) {
            case EVisitStep::SetClock:
                step->addWidget(m_clockThreshold);
                step->addWidget(new QLabel(QStringLiteral("or more"), this));
                break;
            case EVisitStep::CheckBattery:
                step->addWidget(m_batteryThreshold);
                step->addWidget(new QLabel(QStringLiteral("mV"), this));
                break;
            case EVisitStep::Settings:
                step->addWidget(m_templateFile, 1);
                step->addWidget(m_chooseTemplate);
                break;
            default:
                break;
        }
        step->addStretch();
        steps->addLayout(step, row, 0);
        steps->addWidget(line.state, row, 1);
        steps->addWidget(line.text, row, 2);
        if (static_cast<EVisitStep>(i) == EVisitStep::Settings) {
            ++row;
            auto* apply = new QHBoxLayout;
            // Indents the apply box by three 'x' widths, under the template line.
            apply->addSpacing(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 3);
            apply->addWidget(m_applyTemplate);
            apply->addStretch();
            steps->addLayout(apply, row, 0);
        }
    }
    return steps;
}

QCheckBox& CServiceVisitDlg::StepBox(EVisitStep step) const {
    return *m_lines[Index(step)].box;
}

QLabel& CServiceVisitDlg::StepState(EVisitStep step) const {
    return *m_lines[Index(step)].state;
}

QLabel& CServiceVisitDlg::StepText(EVisitStep step) const {
    return *m_lines[Index(step)].text;
}

// An ended visit stays until the next Start replaces it, so that its report can be shown; only a
// visit that has not ended counts as running.
bool CServiceVisitDlg::VisitRunning() const {
    return m_visit != nullptr && !m_visit->Ended();
}

// The folder is read again on each show, since the dialog may have been hidden while the session's
// readout directory changed.
void CServiceVisitDlg::showEvent(QShowEvent* event) {
    ShowReadoutFolder();
    QDialog::showEvent(event);
}

void CServiceVisitDlg::ShowReadoutFolder() {
    m_readoutFolder->setText(QStringLiteral("Readout files go into %1")
                                 .arg(PathForDisplay(m_session.Readout().m_readoutDirectory)));
}

void CServiceVisitDlg::ChooseTemplateFile() {
    // The chooser opens in the folder of the path typed so far, or in its default folder when the
    // field is empty.
    const QString current = m_templateFile->text().trimmed();
    QFileDialog chooser(this, QStringLiteral("Choose a settings template"),
                        current.isEmpty() ? QString() : QFileInfo(current).path(),
                        QStringLiteral("Settings templates (*.json);;All files (*)"));
    // Only an existing file can be chosen.
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()) {
        m_templateFile->setText(chooser.selectedFiles().front());
    }
}

// Reads the boxes and options into a plan. At the first problem it shows a message and returns
// nothing: no step ticked, a battery value out of range, or a template that is missing or cannot
// be read. Options of unticked steps are not checked, but the clock threshold is always taken.
std::optional<CVisitPlan> CServiceVisitDlg::PlanOfControls() {
    CVisitPlan plan;
    for (std::size_t i = 0; i < kVisitStepCount; ++i) {
        plan.steps[i] = m_lines[i].box->isChecked();
    }
    if (std::none_of(plan.steps.begin(), plan.steps.end(), [](bool on) { return on; })) {
        ShowMessageBox(this, "No step is ticked: tick the steps the visit is to do.");
        return std::nullopt;
    }
    plan.clockThresholdSeconds = m_clockThreshold->value();
    // An empty field leaves batteryBelowMillivolts at the plan's default.
    if (plan.steps[Index(EVisitStep::CheckBattery)] && !m_batteryThreshold->text().isEmpty()) {
        if (!m_batteryThreshold->hasAcceptableInput()) {
            ShowMessageBox(this,
                           "The battery threshold is a whole number of millivolts from 1 on.\n"
                           "Leave it empty to warn below the device's own low mark.");
            m_batteryThreshold->setFocus();
            return std::nullopt;
        }
        // The text passed the validator just above, so toUInt sees a whole number from 1 to 99999;
        // for example "3300" gives 3300.
        plan.batteryBelowMillivolts = m_batteryThreshold->text().toUInt();
    }
    if (plan.steps[Index(EVisitStep::Settings)]) {
        const QString path = m_templateFile->text().trimmed();
        if (path.isEmpty()) {
            ShowMessageBox(this,
                           "No settings template file is chosen.\n"
                           "Choose one, or untick the step that compares the settings.");
            m_templateFile->setFocus();
            return std::nullopt;
        }
        CSettingsTemplate wanted;
        std::string error;
        // PathForFiles turns the typed path into the 8-bit form that the reader takes, and the
        // reader's error text goes straight into the box.
        if (!frontend::ReadSettingsTemplateFile(PathForFiles(path), wanted, error)) {
            ShowMessageBox(this, error);
            m_templateFile->setFocus();
            return std::nullopt;
        }
        // The template is read here, at Start, so a bad file is refused before any step runs.
        plan.settingsTemplate = wanted;
        plan.applySettings = m_applyTemplate->isChecked();
    }
    return plan;
}

void CServiceVisitDlg::Start() {
    // A second Start while a visit runs is ignored.
    if (VisitRunning()) {
        return;
    }
    std::optional<CVisitPlan> plan = PlanOfControls();
    if (!plan) {
        return;
    }
    ShowReadoutFolder();
    m_report->clear();
    m_reportFile->clear();
    // A fresh flag lets reject stop this run too.
    m_cancelled = false;
    // Replaces any ended visit, along with its steps and its report.
    m_visit = std::make_unique<CServiceVisit>(m_session, std::move(*plan));
    ShowSteps();
    EnableControls();
    // The first step starts directly; later steps follow from status changes.
    NextStep();
}

// Reached by Close, Esc and the close box. When no visit runs it closes the dialog. Otherwise the
// first call stops the visit and cancels the session's work, and later calls do nothing until the
// visit ends.
void CServiceVisitDlg::reject() {
    if (!VisitRunning()) {
        QDialog::reject();
        return;
    }
    if (!m_cancelled) {
        m_cancelled = true;
        m_visit->Stop("the technician stopped the visit");
        // Its end changes the status, and the visit ends after it.
        m_session.Cancel();
    }
}

// Repaints the lines and may start the next step; outside a running visit a status change is
// ignored.
void CServiceVisitDlg::StatusChanged() {
    if (VisitRunning()) {
        ShowSteps();
        PostNextStep();
    }
}

// The zero timer lets the caller return before the next step starts. The flag folds several
// changes made before the timer fires into a single call.
void CServiceVisitDlg::PostNextStep() {
    if (m_stepPosted) {
        return;
    }
    m_stepPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_stepPosted = false;
        NextStep();
    });
}

// Starts the next step only when a visit runs, the engine is idle and no other dialog is modal;
// otherwise a later status change or a box's close brings it back here.
void CServiceVisitDlg::NextStep() {
    // While a sequence runs, its end changes the status, which calls again.
    if (!VisitRunning() || !m_session.Engine().Idle()) {
        return;
    }
    // A message box may be open in the middle of the session's own work (the
    // end of a readout shows one): the next step waits until it has closed.
    // The main window, which may run modal itself, is no such box.
    QWidget* modal = QApplication::activeModalWidget();
    // A modal QDialog that is not this dialog's parent blocks the step. Its finished signal posts
    // the step again, and UniqueConnection keeps repeated calls from connecting it twice.
    if (auto* box = qobject_cast<QDialog*>(modal != parentWidget() ? modal : nullptr)) {
        connect(box, &QDialog::finished, this, &CServiceVisitDlg::PostNextStep,
                Qt::UniqueConnection);
        return;
    }
    // When StartNextStep reports that no step was started, the visit is over and its report is
    // shown.
    const bool started = m_visit->StartNextStep();
    ShowSteps();
    if (!started) {
        ShowEnd();
    }
}

void CServiceVisitDlg::ShowSteps() {
    // Starts with a result for every step and then lays the visit's results over them, so steps
    // not reached yet show their default state.
    std::array<CVisitStepResult, kVisitStepCount> results;
    for (std::size_t i = 0; i < kVisitStepCount; ++i) {
        results[i].step = static_cast<EVisitStep>(i);
    }
    if (m_visit != nullptr) {
        for (const CVisitStepResult& result : m_visit->Steps()) {
            results[Index(result.step)] = result;
        }
    }
    for (std::size_t i = 0; i < kVisitStepCount; ++i) {
        const CVisitStepResult& result = results[i];
        const StateLook& look = LookOf(result.state);
        StepLine& line = m_lines[i];
        QString text = Text(result.text);
        // A running step with no text of its own shows the session's progress, or its activity
        // when the progress is empty.
        if (text.isEmpty() && result.state == EVisitStepState::Running) {
            const CSessionStatus status = m_session.Status();
            text = Text(status.progress.empty() ? status.activity : status.progress);
        }
        const QString word = QString::fromUtf8(VisitStepStateWord(result.state));
        line.state->setText(QString::fromUtf8(look.sign) + QLatin1Char(' ') + word);
        line.state->setStyleSheet(
            *look.colour != '\0' ? QStringLiteral("color: %1").arg(look.colour) : QString());
        const QString name = QString::fromUtf8(kStepCaptions[i].name);
        // The state's word alone, or the word, ": " and the step's text.
        const QString said = word + (text.isEmpty() ? QString() : QStringLiteral(": ") + text);
        line.state->setAccessibleName(name + QStringLiteral(": ") + word);
        line.state->setAccessibleDescription(said);
        // The box gets the same description, so a screen reader on the box also hears the step's
        // state.
        line.box->setAccessibleDescription(said);
        line.text->setText(text);
    }
}

void CServiceVisitDlg::ShowEnd() {
    const CVisitReport& report = m_visit->Report();
    m_report->setPlainText(Text(VisitReportText(report)));
    // Shown as an absolute path, so the technician can find the file.
    m_reportFile->setText(
        report.reportFile.empty()
            ? QStringLiteral("No report file was written.")
            : QStringLiteral("Report file: %1")
                  .arg(QFileInfo(PathForDisplay(report.reportFile)).absoluteFilePath()));
    EnableControls();
    // The report is what the technician waits for, wherever the last message
    // box left the focus.
    raise();
    activateWindow();
}

// Locks every box and option while a visit runs; otherwise each option follows its own step's box.
void CServiceVisitDlg::EnableControls() {
    const bool editable = !VisitRunning();
    for (const StepLine& line : m_lines) {
        line.box->setEnabled(editable);
    }
    const auto ticked = [this](EVisitStep step) { return m_lines[Index(step)].box->isChecked(); };
    m_clockThreshold->setEnabled(editable && ticked(EVisitStep::SetClock));
    m_batteryThreshold->setEnabled(editable && ticked(EVisitStep::CheckBattery));
    const bool settings = editable && ticked(EVisitStep::Settings);
    m_templateFile->setEnabled(settings);
    m_chooseTemplate->setEnabled(settings);
    m_applyTemplate->setEnabled(settings);
    m_start->setEnabled(editable);
    // While it runs, the button cancels the visit.
    const QString close = editable ? QStringLiteral("Close") : QStringLiteral("Cancel");
    // The same button reads Cancel while a visit runs and goes through reject either way.
    m_close->setText(close);
    m_close->setAccessibleName(close);
}

}  // namespace tarvik
