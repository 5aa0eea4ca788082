/*
 * Runs the history dialog. The constructor builds the widgets and ends with Refresh, which loads
 * every device summary into m_allDevices. ShowDevices keeps the devices that pass the two optional
 * filters, rebuilds the list and calls ShowSelectedDevice. ShowSelectedDevice queries the timeline
 * and chart data for the current serial and fills the timeline and the chart view. The CSV and PNG
 * exports write the chart view's data and picture through a QSaveFile, and they are enabled only
 * while a device's data loaded without error.
 */
#include "window/history_window.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <optional>

#include "window/dialog_exchange.h"
#include "window/history_chart.h"
#include "window/history_csv.h"
#include "window/readout_folder.h"

namespace tarvik {
namespace {

// The order of these names must match the five texts each device item gets in ShowDevices;
// SelectedSerial reads the serial number back from column 0.
const QStringList kDeviceColumns = {QStringLiteral("Serial number"),
                                    QStringLiteral("Last visit (UTC)"), QStringLiteral("Battery"),
                                    QStringLiteral("Trend"), QStringLiteral("Days since service")};
// ShowSelectedDevice also puts tooltips on columns 3 and 4: the full details, and the operator,
// host and tool version.
const QStringList kTimelineColumns = {QStringLiteral("Time (UTC)"), QStringLiteral("What"),
                                      QStringLiteral("Outcome"), QStringLiteral("Details"),
                                      QStringLiteral("Operator")};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// "2026-12-15 08:30:00" from the history's "2026-12-15T08:30:00Z".
QString UtcText(const std::string& utc) {
    const QDateTime time = QDateTime::fromString(Text(utc), Qt::ISODate);
    // A text that Qt::ISODate cannot parse is shown as it stands rather than being dropped.
    return time.isValid() ? time.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                          : Text(utc);
}

QString VoltsText(std::optional<int> millivolts, bool signedValue) {
    if (!millivolts) {
        return {};
    }
    const QString volts = QString::number(*millivolts / 1000.0, 'f', 2) + QStringLiteral(" V");
    // Example: 3280 gives "3.28 V". With signedValue, 50 gives "+0.05 V" and -120 gives "-0.12 V".
    // Zero gets no plus sign, and a missing reading gives an empty cell.
    return signedValue && *millivolts > 0 ? QStringLiteral("+") + volts : volts;
}

// "events-readout" as "Events readout".
QString KindText(const std::string& kind) {
    QString text = Text(kind).replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

QTreeWidget* MakeList(const QString& name, const QStringList& columns, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setAccessibleName(name);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each column is as wide as its contents, and the last column stretches to fill what is left.
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    return list;
}

// A label that names the list under it and takes the focus to it with its
// Alt key.
QLabel* ListLabel(const QString& text, QWidget* list, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(list);
    return label;
}

// A filter's limit: off, and not to be changed, until its box is ticked.
QSpinBox* FilterLimit(const QString& name, int most, int value, const QString& suffix,
                      QCheckBox* box, QWidget* parent) {
    auto* limit = new QSpinBox(parent);
    limit->setAccessibleName(name);
    limit->setRange(0, most);
    limit->setValue(value);
    limit->setSuffix(suffix);
    limit->setEnabled(false);
    // The spin box keeps its value while the box is unticked; Filter reads it only while the box
    // is ticked.
    QObject::connect(box, &QCheckBox::toggled, limit, &QWidget::setEnabled);
    return limit;
}

// Writes a file whole or not at all: what was there stays until the new
// content is complete. The reason when it could not.
QString SaveFile(const QString& path, const std::function<bool(QSaveFile&)>& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (!write(file)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        // The reason is taken before cancelWriting. An empty reason is replaced because the caller
        // reads an empty result as success.
        return reason.isEmpty() ? QStringLiteral("the data could not be written") : reason;
    }
    // commit is the step that puts the new content in place, and it can still fail, for example
    // when the rename is refused.
    return file.commit() ? QString() : file.errorString();
}

}  // namespace

// FilterLimit connects each spin box to the check box passed in, so that box must already exist
// when its limit is made. The filters start unticked, at 180 days and 3300 mV.
CHistoryWindow::CHistoryWindow(history::CHistoryQueries* queries, QWidget* parent)
    : QDialog(parent),
      m_queries(queries),
      m_message(new QLabel(this)),
      m_dueFilter(new QCheckBox(QStringLiteral("D&ue: not serviced for"), this)),
      m_dueDays(FilterLimit(QStringLiteral("Days not serviced"),
                            static_cast<int>(history::kMaxDueDays), 180, QStringLiteral(" days"),
                            m_dueFilter, this)),
      m_batteryFilter(new QCheckBox(QStringLiteral("Battery &below"), this)),
      m_batteryLimit(FilterLimit(QStringLiteral("Battery limit in millivolts"),
                                 history::kMaxBatteryLimitMillivolts, 3300, QStringLiteral(" mV"),
                                 m_batteryFilter, this)),
      m_shownCount(new QLabel(this)),
      m_devices(MakeList(QStringLiteral("Devices"), kDeviceColumns, this)),
      m_charts(new CHistoryChartView(this)),
      m_timeline(MakeList(QStringLiteral("Visits and actions"), kTimelineColumns, this)),
      m_exportCsv(new QPushButton(QStringLiteral("Export &CSV\u2026"), this)),
      m_exportPng(new QPushButton(QStringLiteral("Export &PNG\u2026"), this)) {
    setWindowTitle(QStringLiteral("History"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_exportCsv->setAccessibleName(QStringLiteral("Export CSV"));
    m_exportCsv->setToolTip(
        QStringLiteral("Write the selected device's events per day and visits to a CSV file"));
    m_exportPng->setAccessibleName(QStringLiteral("Export PNG"));
    m_exportPng->setToolTip(QStringLiteral("Write the selected device's charts to a PNG picture"));
    auto* refresh = new QPushButton(QStringLiteral("&Refresh"), this);
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setToolTip(QStringLiteral("Read the history again"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setAccessibleName(QStringLiteral("Close"));
    for (QPushButton* button : {m_exportCsv, m_exportPng, refresh, close}) {
        // Enter in a list shows nothing new; it must not press a button.
        button->setAutoDefault(false);
    }

    m_dueFilter->setAccessibleName(QStringLiteral("Due: not serviced for"));
    m_dueFilter->setToolTip(
        QStringLiteral("Only the devices not serviced for this many days, and those never "
                       "serviced"));
    m_batteryFilter->setAccessibleName(QStringLiteral("Battery below"));
    m_batteryFilter->setToolTip(
        QStringLiteral("Only the devices whose battery at the last login was below this"));
    auto* filters = new QGridLayout;
    filters->addWidget(m_dueFilter, 0, 0);
    filters->addWidget(m_dueDays, 0, 1);
    filters->addWidget(m_batteryFilter, 1, 0);
    filters->addWidget(m_batteryLimit, 1, 1);
    // The empty third column takes the spare width, so the boxes and limits stay at the left.
    filters->setColumnStretch(2, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(filters);
    left->addWidget(m_shownCount);
    left->addWidget(ListLabel(QStringLiteral("&Devices"), m_devices, this));
    left->addWidget(m_devices);
    auto* right = new QVBoxLayout;
    // The charts get twice the timeline's height, and the device side gets 3 of every 10 parts of
    // the width.
    right->addWidget(m_charts, 2);
    right->addWidget(ListLabel(QStringLiteral("&Visits and actions"), m_timeline, this));
    right->addWidget(m_timeline, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 3);
    lists->addLayout(right, 7);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_exportCsv);
    buttons->addWidget(m_exportPng);
    buttons->addWidget(refresh);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* all = new QVBoxLayout(this);
    all->addWidget(m_message);
    all->addLayout(lists, 1);
    all->addLayout(buttons);
    // The tab order follows the layout: the filters, the two lists, then the buttons from left to
    // right.
    setTabOrder(m_dueFilter, m_dueDays);
    setTabOrder(m_dueDays, m_batteryFilter);
    setTabOrder(m_batteryFilter, m_batteryLimit);
    setTabOrder(m_batteryLimit, m_devices);
    setTabOrder(m_devices, m_timeline);
    setTabOrder(m_timeline, m_exportCsv);
    setTabOrder(m_exportCsv, m_exportPng);
    setTabOrder(m_exportPng, refresh);
    setTabOrder(refresh, close);

    // Room for the charts and the lists' columns, on the screen it opens on.
    const QFontMetrics fm(font());
    const QSize room = screen()->availableGeometry().size() * 9 / 10;
    resize(std::min(fm.horizontalAdvance(QLatin1Char('0')) * 190, room.width()),
           std::min(fm.height() * 64, room.height()));

    // ShowDevices blocks this signal while it rebuilds the list, then calls ShowSelectedDevice
    // once itself.
    connect(m_devices, &QTreeWidget::currentItemChanged, this, &CHistoryWindow::ShowSelectedDevice);
    // The list follows the filters at once.
    const auto refilter = [this] { ShowDevices(SelectedSerial()); };
    for (QCheckBox* box : {m_dueFilter, m_batteryFilter}) {
        connect(box, &QCheckBox::toggled, this, refilter);
    }
    for (QSpinBox* limit : {m_dueDays, m_batteryLimit}) {
        connect(limit, &QSpinBox::valueChanged, this, refilter);
    }
    connect(m_exportCsv, &QPushButton::clicked, this, &CHistoryWindow::ExportCsv);
    connect(m_exportPng, &QPushButton::clicked, this, &CHistoryWindow::ExportPng);
    connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    Refresh();
}

QString CHistoryWindow::SelectedSerial() const {
    const QTreeWidgetItem* item = m_devices->currentItem();
    return item != nullptr ? item->text(0) : QString();
}

void CHistoryWindow::Refresh(const QString& serial) {
    // An empty argument means "keep whatever is selected now".
    const QString wanted = serial.isEmpty() ? SelectedSerial() : serial;
    // The list is emptied first, so a failed read shows no devices rather than stale ones.
    m_allDevices.clear();
    if (m_queries == nullptr) {
        ShowDevices(wanted);
        // The message is set after ShowDevices, because ShowDevices runs ShowSelectedDevice, which
        // can call Say and replace the text.
        ShowDeviceless(
            QStringLiteral("No history in this run: recording is off (--no-history), "
                           "or the history could not be opened."));
        return;
    }
    const auto devices = m_queries->Devices();
    if (!devices) {
        ShowDevices(wanted);
        ShowDeviceless(QueryFailure());
        return;
    }
    m_allDevices = *devices;
    ShowDevices(wanted);
    if (devices->empty()) {
        // A read that worked but found no devices gets its own message; otherwise no message is
        // shown here.
        ShowDeviceless(
            QStringLiteral("No devices in the history yet: a device is added at its first login."));
    }
}

history::CDeviceFilter CHistoryWindow::Filter() const {
    history::CDeviceFilter filter;
    // An unticked filter leaves its field at CDeviceFilter's default.
    if (m_dueFilter->isChecked()) {
        filter.dueDays = m_dueDays->value();
    }
    if (m_batteryFilter->isChecked()) {
        filter.batteryBelowMillivolts = m_batteryLimit->value();
    }
    return filter;
}

void CHistoryWindow::ShowDevices(const QString& wanted) {
    const std::vector<history::CDeviceSummary> shown = history::Filtered(m_allDevices, Filter());
    QTreeWidgetItem* selected = nullptr;
    {
        // Filled whole before a device is shown.
        const QSignalBlocker quiet(m_devices);
        // With signals blocked, clearing the list and adding items does not query each device in
        // turn.
        m_devices->clear();
        for (const history::CDeviceSummary& device : shown) {
            auto* item = new QTreeWidgetItem(
                m_devices,
                {Text(device.serialNumber), UtcText(device.lastVisitUtc),
                 VoltsText(device.batteryMillivolts, false),
                 VoltsText(device.batteryTrendMillivolts, true),
                 device.daysSinceLastService ? QString::number(*device.daysSinceLastService)
                                             : QStringLiteral("never")});
            // The first item is the fallback, and an item whose serial equals `wanted` takes over.
            // When `wanted` has been filtered out, the first shown device is selected; when
            // nothing passes the filters, none is.
            if (item->text(0) == wanted || selected == nullptr) {
                selected = item;
            }
        }
        m_devices->setCurrentItem(selected);
    }
    const auto all = static_cast<qulonglong>(m_allDevices.size());
    // Example: "3 of 5 devices shown". The noun follows the total, so it reads "0 of 1 device
    // shown". The line is hidden while the history holds no devices.
    m_shownCount->setText(
        QStringLiteral("%1 of %2 %3 shown")
            .arg(static_cast<qulonglong>(shown.size()))
            .arg(all)
            .arg(all == 1 ? QStringLiteral("device") : QStringLiteral("devices")));
    m_shownCount->setVisible(all > 0);
    ShowSelectedDevice();
}

void CHistoryWindow::ShowDeviceless(const QString& message) {
    Say(message);
    // Empty data clears the charts.
    m_charts->SetData({});
    m_timeline->clear();
    m_exportCsv->setEnabled(false);
    m_exportPng->setEnabled(false);
}

QString CHistoryWindow::QueryFailure() const {
    return QStringLiteral("The history could not be read: %1").arg(Text(m_queries->LastError()));
}

void CHistoryWindow::Say(const QString& message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

void CHistoryWindow::ShowSelectedDevice() {
    const std::string serial = SelectedSerial().toStdString();
    m_timeline->clear();
    m_charts->SetData({});
    const bool haveDevice = m_queries != nullptr && !serial.empty();
    // Both exports are turned off first, so every early return leaves them off; they come back on
    // only after both queries have worked.
    m_exportCsv->setEnabled(false);
    m_exportPng->setEnabled(false);
    if (!haveDevice) {
        return;
    }
    const auto timeline = m_queries->Timeline(serial);
    // ChartData is asked for only when Timeline worked, so either failure reports the LastError
    // that goes with it.
    auto chart = timeline ? m_queries->ChartData(serial) : std::nullopt;
    if (!timeline || !chart) {
        Say(QueryFailure());
        return;
    }
    // Success clears any earlier message, including an "Exported to" line.
    Say({});
    for (const history::CTimelineEntry& entry : *timeline) {
        QString details = Text(entry.details);
        if (!entry.message.empty()) {
            // The separator is added only when both details and message have text.
            details +=
                (details.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + Text(entry.message);
        }
        auto* item = new QTreeWidgetItem(
            m_timeline, {UtcText(entry.recordedUtc), KindText(entry.kind), Text(entry.outcome),
                         details, Text(entry.operatorName)});
        item->setToolTip(3, details);
        item->setToolTip(
            4, QStringLiteral("%1 on %2, Tarvik %3")
                   .arg(Text(entry.operatorName), Text(entry.host), Text(entry.toolVersion)));
    }
    if (m_timeline->topLevelItemCount() > 0) {
        // The last entry is made current, as the order returned by Timeline gives it.
        m_timeline->setCurrentItem(m_timeline->topLevelItem(m_timeline->topLevelItemCount() - 1));
    }
    // The serial is set here because HistoryChartCsv writes serialNumber into every row, and the
    // view's data is what both exports use.
    chart->serialNumber = serial;
    m_charts->SetData(std::move(*chart));
    m_exportCsv->setEnabled(true);
    m_exportPng->setEnabled(true);
}

QString CHistoryWindow::ChooseExportFile(const QString& what, const QString& suffix) {
    // The chooser starts in the stored readout folder and offers "<serial>-history.<suffix>" as
    // the name.
    QFileDialog chooser(this, QStringLiteral("Export %1").arg(what), StoredReadoutFolder(),
                        QStringLiteral("%1 files (*.%2)").arg(what, suffix));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added when the typed name has none.
    chooser.setDefaultSuffix(suffix);
    chooser.selectFile(QStringLiteral("%1-history.%2").arg(SelectedSerial(), suffix));
    // Cancelling, or a dialog that returns no file, gives an empty path, which both exports take
    // as "do nothing".
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return {};
    }
    return chooser.selectedFiles().front();
}

void CHistoryWindow::ExportCsv() {
    const QString path = ChooseExportFile(QStringLiteral("CSV"), QStringLiteral("csv"));
    if (path.isEmpty()) {
        return;
    }
    // The CSV comes from the view's data, which ShowSelectedDevice set from the selected device.
    const std::string csv = HistoryChartCsv(m_charts->Data());
    Exported(path, SaveFile(path, [&csv](QSaveFile& file) {
                 // A short write counts as a failure, so SaveFile cancels it and the old file
                 // stays.
                 return file.write(csv.data(), static_cast<qint64>(csv.size())) ==
                        static_cast<qint64>(csv.size());
             }));
}

void CHistoryWindow::ExportPng() {
    const QString path = ChooseExportFile(QStringLiteral("PNG"), QStringLiteral("png"));
    if (path.isEmpty()) {
        return;
    }
    // The picture is taken at the screen's pixel ratio, so the PNG has as many pixels as the view
    // shows.
    const QImage picture = m_charts->Picture();
    Exported(path, SaveFile(path, [&picture](QSaveFile& file) {
                 QImageWriter writer(&file, "png");
                 return writer.write(picture);
             }));
}

// An empty error means the file was committed: that is reported on the message line, and a failure
// is reported in a message box.
void CHistoryWindow::Exported(const QString& path, const QString& error) {
    const QString shown = QDir::toNativeSeparators(path);
    if (error.isEmpty()) {
        Say(QStringLiteral("Exported to %1").arg(shown));
        return;
    }
    ShowMessageBox(
        this,
        QStringLiteral("The file %1 could not be written: %2").arg(shown, error).toStdString());
}

}  // namespace tarvik
