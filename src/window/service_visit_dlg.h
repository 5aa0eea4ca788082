#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <optional>

#include "app/service_visit.h"

class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tarvik {

class CTarvikSession;

// The Service visit window: the technician's routine as a checklist of steps,
// each one he may untick before Start, run one step's sequence after the
// other on the main window's session, with each step's state and what it did
// shown as it goes, and the visit's report at the end. The main window's
// message boxes and password window ask what they ask for its buttons.
class CServiceVisitDlg : public QDialog {
public:
    CServiceVisitDlg(CTarvikSession& session, QWidget* parent);
    ~CServiceVisitDlg() override;

    // The main window tells it whenever the session's status has changed: a
    // step's sequence may have ended, and the next one may start.
    void StatusChanged();
    // A visit has started and has not ended yet.
    bool VisitRunning() const;

    QCheckBox& StepBox(EVisitStep step) const;
    QLabel& StepState(EVisitStep step) const;
    QLabel& StepText(EVisitStep step) const;
    QSpinBox& ClockThreshold() const { return *m_clockThreshold; }
    QLineEdit& BatteryThreshold() const { return *m_batteryThreshold; }
    QLineEdit& TemplateFile() const { return *m_templateFile; }
    QCheckBox& ApplyTemplate() const { return *m_applyTemplate; }
    QPushButton& StartButton() const { return *m_start; }
    QPushButton& CloseButton() const { return *m_close; }
    QPlainTextEdit& Report() const { return *m_report; }
    // The report file's path once the visit has written one.
    QLabel& ReportFile() const { return *m_reportFile; }

protected:
    // Escape, Close and the close box: while a visit runs they cancel what
    // runs, as the progress windows' Cancel does, and the visit ends with
    // what it has; the window stays open to show its report.
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    struct StepLine {
        QCheckBox* box = nullptr;
        QLabel* state = nullptr;
        QLabel* text = nullptr;
    };

    // A line for each step: its check box with its options, its state and
    // what it did, under their headings.
    QLayout* StepLines();
    void Start();
    // The plan the controls ask for; none, after saying why, when one of
    // them cannot be taken.
    std::optional<CVisitPlan> PlanOfControls();
    void ChooseTemplateFile();
    // The next step starts once the session has no sequence running, from
    // the event loop, never inside the session's own work.
    void PostNextStep();
    void NextStep();
    void ShowSteps();
    void ShowEnd();
    // The plan's controls take input only while no visit runs, and a step's
    // options only while the step is ticked.
    void EnableControls();
    void ShowReadoutFolder();

    CTarvikSession& m_session;
    std::array<StepLine, kVisitStepCount> m_lines;
    QSpinBox* m_clockThreshold;
    QLineEdit* m_batteryThreshold;
    QLineEdit* m_templateFile;
    QPushButton* m_chooseTemplate;
    QCheckBox* m_applyTemplate;
    QLabel* m_readoutFolder;
    QPlainTextEdit* m_report;
    QLabel* m_reportFile;
    QPushButton* m_start;
    QPushButton* m_close;
    std::unique_ptr<CServiceVisit> m_visit;
    // A call of NextStep is on its way through the event loop.
    bool m_stepPosted = false;
    bool m_cancelled = false;
};

}  // namespace tarvik
