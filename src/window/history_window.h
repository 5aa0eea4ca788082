#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "history/device_filter.h"
#include "history/history_queries.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace tarvik {

class CHistoryChartView;

// The History window: the devices the history knows, narrowed by the fleet
// filters above them (due for service, battery below a limit), and for the
// one selected its charts and its visits and actions, with exports of its
// charts as CSV and PNG. It reads through `queries` only; without them it says that
// this run keeps no history, and a query that fails shows its reason.
class CHistoryWindow : public QDialog {
public:
    CHistoryWindow(history::CHistoryQueries* queries, QWidget* parent);

    // Reads the devices again and selects `serial` when it is among them;
    // otherwise the device selected before, or the first.
    void Refresh(const QString& serial = {});
    QString SelectedSerial() const;

    QTreeWidget& Devices() const { return *m_devices; }
    QTreeWidget& Timeline() const { return *m_timeline; }
    CHistoryChartView& Charts() const { return *m_charts; }
    // What the window has to say: no history, no devices, a failure, an export.
    QLabel& Message() const { return *m_message; }
    QCheckBox& DueFilter() const { return *m_dueFilter; }
    QSpinBox& DueDays() const { return *m_dueDays; }
    QCheckBox& BatteryFilter() const { return *m_batteryFilter; }
    QSpinBox& BatteryLimit() const { return *m_batteryLimit; }
    // How many of the history's devices the filters show.
    QLabel& ShownCount() const { return *m_shownCount; }

private:
    history::CDeviceFilter Filter() const;
    // Lists the devices read that the filters let through, selecting
    // `wanted` when it is among them, else the first.
    void ShowDevices(const QString& wanted);
    void ShowSelectedDevice();
    void ShowDeviceless(const QString& message);
    QString QueryFailure() const;
    void Say(const QString& message);
    void ExportCsv();
    void ExportPng();
    // Asks where to write the selected device's export; empty when cancelled.
    QString ChooseExportFile(const QString& what, const QString& suffix);
    void Exported(const QString& path, const QString& error);

    history::CHistoryQueries* m_queries;
    // The devices as last read, before the filters.
    std::vector<history::CDeviceSummary> m_allDevices;
    QLabel* m_message;
    QCheckBox* m_dueFilter;
    QSpinBox* m_dueDays;
    QCheckBox* m_batteryFilter;
    QSpinBox* m_batteryLimit;
    QLabel* m_shownCount;
    QTreeWidget* m_devices;
    CHistoryChartView* m_charts;
    QTreeWidget* m_timeline;
    QPushButton* m_exportCsv;
    QPushButton* m_exportPng;
};

}  // namespace tarvik
