#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "history/history_rows.h"

class QPainter;

namespace tarvik {

// One event type in the chart of events per day: its name as the readout
// file gives it, and how its part of a bar is filled.
struct CEventSeries {
    int type = 0;
    QString name;
    QColor colour;
    // Solid for the first round of colours; hatched once they are used up.
    Qt::BrushStyle pattern = Qt::SolidPattern;
};

// The types that occur in `days`, in type order, which is also the order of
// the stack from the bottom up and of the legend: the Okabe–Ito colours,
// which colour-blind eyes tell apart, in turn, then again hatched.
std::vector<CEventSeries> EventSeriesOf(const std::vector<history::CDayCount>& days);

// Draws a device's history into `area`: its events per day stacked by type,
// its battery voltage and its clock drift at each login, each with axes,
// dates and units. Every size comes from `font` as the painter's device
// measures it, so that the charts read alike at any scaling.
void PaintHistoryCharts(QPainter& painter, const QRectF& area,
                        const history::CDeviceChartData& data, const QFont& font);

// The charts as a picture of `size` logical pixels at `pixelRatio`, on white.
QImage HistoryChartsImage(const history::CDeviceChartData& data, QSize size, qreal pixelRatio,
                          const QFont& font);

// The charts in words, for a screen reader: the events, the last battery
// reading and clock drift.
QString HistoryChartsSummary(const history::CDeviceChartData& data);

// The charts in a window.
class CHistoryChartView : public QWidget {
public:
    explicit CHistoryChartView(QWidget* parent);

    void SetData(history::CDeviceChartData chartData);
    const history::CDeviceChartData& Data() const { return m_data; }
    // What the view shows, at the screen's pixel ratio.
    QImage Picture() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    history::CDeviceChartData m_data;
};

}  // namespace tarvik
