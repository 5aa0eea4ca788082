/*
 * Draws a device's history as three stacked panels under a heading: daily events as stacked bars
 * by type, battery voltage at each login, and clock drift at each login. PaintHistoryCharts
 * divides the area and calls the panel painters. CDayTable groups counts by date and CVisitTimes
 * places readings in time. HistoryChartsImage renders the same painting offscreen, and
 * HistoryChartsSummary produces the text a screen reader reads. CHistoryChartView holds the chart
 * data, repaints from it, and exposes itself to accessibility as a picture.
 */
#include "window/history_chart.h"

#include <QAccessibleWidget>
#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "device/count_text.h"
#include "device/readout_file.h"

namespace tarvik {
namespace {

// Okabe and Ito's colours, which stay apart for colour-blind eyes, without
// black, the axes' colour; the pale yellow last.
constexpr std::array<QRgb, 7> kSeriesColours = {0x0072B2, 0xE69F00, 0x009E73, 0xD55E00,
                                                0x56B4E9, 0xCC79A7, 0xF0E442};
// Once every colour is taken, the colours come again under these hatchings.
constexpr std::array<Qt::BrushStyle, 3> kSeriesPatterns = {Qt::SolidPattern, Qt::BDiagPattern,
                                                           Qt::DiagCrossPattern};
// Blue, the first series colour, is also used for battery.
constexpr QRgb kBatteryColour = 0x0072B2;
// Vermillion, from the same palette, is used for drift.
constexpr QRgb kDriftColour = 0xD55E00;
// A light grey for gridlines, so they sit behind the data.
constexpr QRgb kGridColour = 0xD9D9D9;

// A clock drift is shown in the largest of these units that still gives a
// few of them.
struct CDriftUnit {
    // How many seconds one of this unit holds.
    double seconds;
    // The unit's name, shown in the drift panel's title.
    const char* name;
};
// Ordered from smallest to largest; DriftUnitFor relies on this order, since the last unit that
// qualifies wins.
constexpr std::array<CDriftUnit, 4> kDriftUnits = {{
    {1, "s"},
    {60, "min"},
    {3600, "h"},
    {86400, "days"},
}};
// A unit is chosen only when the largest drift is at least two of it.
constexpr double kUnitsAtLeast = 2;

// Share of the height below the heading: events, battery, clock drift.
constexpr std::array<double, 3> kPanelShares = {0.5, 0.25, 0.25};

// Sizes of one picture, from its font as its device measures it.
struct CMetrics {
    // The measurements follow the paint device, so sizes on screen and in an image come from the
    // same font.
    CMetrics(const QFont& textFont, QPaintDevice* device)
        : font(textFont), bold(textFont), fm(textFont, device), line(fm.height()) {
        bold.setBold(true);
    }
    // The regular font, used for labels and body text.
    QFont font;
    // The same font in bold, used for titles.
    QFont bold;
    // Font metrics measured on the paint device.
    QFontMetricsF fm;
    // One line of text; every other size below derives from it.
    qreal line;
    // Half a line, the spacing between elements.
    qreal Gap() const { return line / 2; }
    // A third of a line, the length of a tick mark.
    qreal Tick() const { return line / 3; }
    // The pen width: a twelfth of a line, never below one.
    qreal Pen() const { return std::max<qreal>(1, line / 12); }
    // Half a line, the diameter of a marker.
    qreal Marker() const { return line / 2; }
};

// A value axis with round steps.
struct CAxis {
    // The value at the axis's bottom.
    double low = 0;
    // The value at the axis's top.
    double high = 1;
    // The distance between gridlines.
    double step = 1;
    // Decimal places in the value labels.
    int decimals = 0;

    // lround absorbs floating-point error, so 0.4 / 0.1 still counts as 4.
    int Steps() const { return static_cast<int>(std::lround((high - low) / step)); }
    // The value at gridline i, counted from the bottom.
    double Value(int i) const { return low + i * step; }
};

// Rounds rough up to the nearest 1, 2 or 5 times a power of ten. For example, 37 gives a magnitude
// of 10; 10 and 20 are below 37, so the result is 50. rough must be positive for log10.
double RoundStep(double rough) {
    // The power of ten at or below rough.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    // Tries the mantissas 1, 2 and 5 in order.
    for (double mantissa : {1.0, 2.0, 5.0}) {
        // The first mantissa that reaches rough wins.
        if (mantissa * magnitude >= rough) {
            // The rounded step.
            return mantissa * magnitude;
        }
    }
    // Reached only when floating-point error leaves 5 × magnitude short of rough.
    return 10 * magnitude;
}

// An axis over low to high in round steps of at least `least`, no more than
// `steps` of them.
CAxis RoundAxis(double low, double high, int steps, double least) {
    // Starts from the default axis values.
    CAxis axis;
    // The max with least keeps the range positive, so RoundStep always gets a positive value. For
    // low 0, high 37, 4 steps, least 1: 37 / 4 = 9.25, rounded to 10.
    axis.step = std::max(RoundStep(std::max(high - low, least) / std::max(steps, 1)), least);
    // Repeats until the steps fit.
    for (;;) {
        // Widens the bounds outward to whole steps, so the bounds are multiples of the step. In
        // the example, low stays 0 and high becomes 40, which is 4 steps.
        axis.low = std::floor(low / axis.step) * axis.step;
        // Keeps at least one step even when low and high are equal.
        axis.high = std::max(std::ceil(high / axis.step) * axis.step, axis.low + axis.step);
        // Stops once the steps fit.
        if (axis.Steps() <= std::max(steps, 1)) {
            break;
        }
        // Too many steps after widening: the 1.01 pushes RoundStep to the next round value, for
        // example 10 to 20.
        axis.step = RoundStep(axis.step * 1.01);
    }
    // For 3.62 to 3.95 in 5 steps, the step becomes 0.1 and decimals becomes 1. The 1e-9 stops a
    // log10 result just above 1 from rounding up to 2.
    axis.decimals = axis.step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(axis.step) - 1e-9));
    // The finished axis.
    return axis;
}

// Linear map: axis.low lands on the plot's bottom and axis.high on its top.
qreal YOf(const CAxis& axis, const QRectF& plot, double value) {
    // Screen y grows downward, so the value's height is subtracted from the bottom.
    return plot.bottom() - (value - axis.low) / (axis.high - axis.low) * plot.height();
}

// day holds its date in decimal digits as year × 10000 + month × 100 + day. Month 0 or day 0 gives
// an invalid QDate, and so nullopt.
std::optional<QDate> DateOfDay(int day) {
    // The year, month and day fields, read from the digits.
    const QDate date(day / 10000, day / 100 % 100, day % 100);
    // Invalid dates become nullopt.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// ISO form, yyyy-MM-dd, so labels all have the same width.
QString DayText(const QDate& date) {
    // Formats in ISO form.
    return date.toString(Qt::ISODate);
}

// A solid series is filled with its colour; a hatched series draws black hatching over its colour.
QBrush PatternBrush(const CEventSeries& series) {
    return QBrush(series.pattern == Qt::SolidPattern ? series.colour : QColor(Qt::black),
                  series.pattern);
}

// The colour fills first, so hatching has a background.
void FillSeries(QPainter& painter, const QRectF& rect, const CEventSeries& series) {
    // The colour fill.
    painter.fillRect(rect, series.colour);
    // Only hatched series get the second pass.
    if (series.pattern != Qt::SolidPattern) {
        // The hatching, drawn over the colour.
        painter.fillRect(rect, PatternBrush(series));
    }
}

// The rows of events per day, by valid date, with the events on days that
// are no dates (a device's clock may say month 0) counted apart.
struct CDayTable {
    // One series per event type, ordered by type.
    std::vector<CEventSeries> series;
    // Series per date.
    std::map<QDate, std::vector<std::int64_t>> counts;  // per series
    // Events on days with invalid dates.
    std::int64_t undated = 0;
    // The sum of every count, dated or not.
    std::int64_t total = 0;

    // Builds the series first, so each type has its column before any row is filled.
    explicit CDayTable(const std::vector<history::CDayCount>& days) : series(EventSeriesOf(days)) {
        // A type's column in each row.
        std::map<int, std::size_t> column;
        // Numbers the columns in series order.
        for (std::size_t i = 0; i < series.size(); ++i) {
            // The type's column.
            column[series[i].type] = i;
        }
        // Sorts every count under its date.
        for (const history::CDayCount& day : days) {
            // The total counts undated days too, so it can exceed the sum of the bars.
            total += day.count;
            // The count's date.
            const std::optional<QDate> date = DateOfDay(day.day);
            // Invalid dates are counted apart.
            if (!date) {
                // Adds to the undated count.
                undated += day.count;
                // The count is not placed in any row.
                continue;
            }
            // A date seen for the first time gets an empty row.
            auto& row = counts[*date];
            // Resizing sizes a new row once; later resizes leave it unchanged.
            row.resize(series.size());
            // Adds the count to its type's column.
            row[column[day.type]] += day.count;
        }
    }

    // The height of the tallest stacked bar: the largest sum of one day's row.
    std::int64_t Highest() const {
        // Starts at 0, which an empty table returns.
        std::int64_t highest = 0;
        // Goes through each date.
        for (const auto& [date, row] : counts) {
            // One day's sum across series.
            std::int64_t sum = 0;
            // Adds each series.
            for (std::int64_t count : row) {
                // Adds the count.
                sum += count;
            }
            // Keeps the largest sum.
            highest = std::max(highest, sum);
        }
        // The tallest bar.
        return highest;
    }
};

// A login's readings where the chart puts them in time.
struct CVisitTimes {
    // Readings in time order. The pointers refer into the vector passed to the constructor, so
    // that vector must outlive this object.
    std::vector<std::pair<QDateTime, const history::CVisitPoint*>> points;
    // The earliest reading time.
    QDateTime first;
    // The latest reading time.
    QDateTime last;

    // Timestamps that do not parse as ISO are dropped, along with their readings.
    explicit CVisitTimes(const std::vector<history::CVisitPoint>& visits) {
        // Each reading.
        for (const history::CVisitPoint& visit : visits) {
            // Parses the reading's time.
            QDateTime when =
                QDateTime::fromString(QString::fromStdString(visit.recordedUtc), Qt::ISODate);
            // Keeps only valid times.
            if (when.isValid()) {
                // Stored as UTC, so comparisons and offsets do not depend on time zones.
                points.emplace_back(when.toUTC(), &visit);
            }
        }
        // Sorts by time.
        std::sort(points.begin(), points.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // With no points, first and last stay invalid.
        if (!points.empty()) {
            // The earliest time.
            first = points.front().first;
            // The latest time.
            last = points.back().first;
        }
    }

    // Inside the plot by a margin, so that the first and last markers show whole.
    qreal XOf(const QRectF& plot, qreal margin, const QDateTime& when) const {
        // The track is the plot narrowed by the margin on both sides.
        const QRectF track = plot.adjusted(margin, 0, -margin, 0);
        // The seconds from the first reading to the last.
        const qint64 span = first.secsTo(last);
        // A single reading, or readings all at one instant, has no span, so the point is centred.
        if (span <= 0) {
            // The middle of the track.
            return track.center().x();
        }
        // Proportional to the time since the first reading.
        return track.left() +
               static_cast<qreal>(first.secsTo(when)) / static_cast<qreal>(span) * track.width();
    }
};

// Text is always black, whatever pen was set before.
void DrawText(QPainter& painter, const QRectF& rect, int flags, const QString& text) {
    // Black text.
    painter.setPen(Qt::black);
    // Draws the text.
    painter.drawText(rect, flags, text);
}

// A panel's title on its first line; what is left under it.
QRectF DrawTitle(QPainter& painter, const CMetrics& m, const QRectF& panel, const QString& title) {
    // The title is bold.
    painter.setFont(m.bold);
    // One line high, vertically centred.
    DrawText(painter, QRectF(panel.left(), panel.top(), panel.width(), m.line),
             Qt::AlignLeft | Qt::AlignVCenter, title);
    // Restores the regular font for the rest of the panel.
    painter.setFont(m.font);
    // The body starts below the title and half a gap.
    return panel.adjusted(0, m.line + m.Gap() / 2, 0, 0);
}

// Used in place of a plot when a panel has no values.
void DrawNoData(QPainter& painter, const QRectF& body, const QString& text) {
    // Grey, so the message reads as an absence of data.
    painter.setPen(Qt::darkGray);
    // Centred in the body.
    painter.drawText(body, Qt::AlignCenter, text);
}

// Lays the legend's entries out in rows as wide as `width`; draws them when
// given a painter. The height they take.
qreal Legend(QPainter* painter, const CMetrics& m, const QPointF& topLeft, qreal width,
             const std::vector<CEventSeries>& series) {
    // A swatch as tall as the font's ascent.
    const qreal swatch = m.fm.ascent();
    // The x of the current row.
    qreal x = 0;
    // The top of the current row.
    qreal y = 0;
    // Each series in the legend.
    for (const CEventSeries& entry : series) {
        // Swatch, gap and name.
        const qreal entryWidth = swatch + m.Gap() / 2 + m.fm.horizontalAdvance(entry.name);
        // An entry wider than the whole width still gets a row of its own, since x > 0 fails at
        // the start of a row.
        if (x > 0 && x + entryWidth > width) {
            // Starts a new row.
            x = 0;
            // One line down.
            y += m.line;
        }
        // Draws only when given a painter.
        if (painter != nullptr) {
            // The swatch, vertically centred on the line.
            const QRectF box(topLeft.x() + x, topLeft.y() + y + (m.line - swatch) / 2, swatch,
                             swatch);
            // The series' fill.
            FillSeries(*painter, box, entry);
            // A thin black border.
            painter->setPen(QPen(Qt::black, m.Pen() / 2));
            // Draws the border.
            painter->drawRect(box);
            // The name after the swatch.
            DrawText(*painter,
                     QRectF(box.right() + m.Gap() / 2, topLeft.y() + y, entryWidth, m.line),
                     Qt::AlignLeft | Qt::AlignVCenter, entry.name);
        }
        // A line's width separates entries.
        x += entryWidth + m.line;
    }
    // The height is counted through the last row; an empty legend takes none.
    return series.empty() ? 0 : y + m.line;
}

// The plot area inside `body`, leaving room for the value labels on the left
// and the dates under it; the grid and the value labels drawn.
QRectF DrawValueAxis(QPainter& painter, const CMetrics& m, const QRectF& body, const CAxis& axis,
                     const std::function<QString(double)>& label) {
    // The widest label.
    qreal labelWidth = 0;
    // Measures every label first, so the plot's left edge clears the widest.
    for (int i = 0; i <= axis.Steps(); ++i) {
        // The label's width.
        labelWidth = std::max(labelWidth, m.fm.horizontalAdvance(label(axis.Value(i))));
    }
    // The top leaves half a line for the top label, and the bottom leaves a line plus a tick for
    // the date labels.
    const QRectF plot = body.adjusted(labelWidth + m.Tick() + m.Gap() / 2, m.line / 2, -m.line / 2,
                                      -(m.line + m.Tick()));
    // Gridlines from the bottom.
    for (int i = 0; i <= axis.Steps(); ++i) {
        // The gridline's height.
        const qreal y = YOf(axis, plot, axis.Value(i));
        // Thin grey for the gridline.
        painter.setPen(QPen(QColor(kGridColour), m.Pen() / 2));
        // Across the whole plot.
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        // Black for the tick.
        painter.setPen(QPen(Qt::black, m.Pen()));
        // The tick to the left of the plot.
        painter.drawLine(QPointF(plot.left() - m.Tick(), y), QPointF(plot.left(), y));
        // The label, right-aligned to the tick and centred on the gridline.
        DrawText(painter, QRectF(body.left(), y - m.line / 2, labelWidth, m.line),
                 Qt::AlignRight | Qt::AlignVCenter, label(axis.Value(i)));
    }
    // The axes in black.
    painter.setPen(QPen(Qt::black, m.Pen()));
    // The bottom axis.
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // The left axis.
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    // The area inside the axes.
    return plot;
}

// Date labels under the plot at their places; one that would run into the
// one before it is left out.
void DrawDateLabels(QPainter& painter, const CMetrics& m, const QRectF& plot, qreal leftmost,
                    qreal rightmost, const std::vector<std::pair<qreal, QString>>& labels) {
    // Starts left of leftmost, so the first label is always drawn.
    qreal end = leftmost - 1;
    // The labels in order.
    for (const auto& [x, text] : labels) {
        // The text plus a gap.
        const qreal width = m.fm.horizontalAdvance(text) + m.Gap();
        // Centred on x, but clamped so the label stays between leftmost and rightmost.
        const qreal left = std::clamp(x - width / 2, leftmost, rightmost - width);
        // A label that would overlap the one drawn before it is skipped.
        if (left < end) {
            // Skips the label.
            continue;
        }
        // Black for the tick.
        painter.setPen(QPen(Qt::black, m.Pen()));
        // A tick below the plot.
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + m.Tick()));
        // The label under the tick.
        DrawText(painter, QRectF(left, plot.bottom() + m.Tick(), width, m.line), Qt::AlignCenter,
                 text);
        // The right edge of the last label drawn.
        end = left + width;
    }
}

// How many value steps the plot in `body` has room for, a label's line and
// some air each.
int RowsFor(const CMetrics& m, const QRectF& body) {
    // Two lines are set aside, and each step takes 1.4 lines. With a body of 100 and a line of 14:
    // (100 − 28) / 19.6 = 3.67, so 3 steps. At least 1.
    return std::max(1, static_cast<int>((body.height() - 2 * m.line) / (m.line * 1.4)));
}

// Under three lines high or six lines wide, a panel draws its title and legend but no plot.
bool RoomToPlot(const CMetrics& m, const QRectF& body) {
    // Room for at least three lines by six.
    return body.height() >= 3 * m.line && body.width() >= 6 * m.line;
}

void DrawEventsPanel(QPainter& painter, const CMetrics& m, const QRectF& panel,
                     const CDayTable& table) {
    // The panel's title.
    QString title = QStringLiteral("Events per day, by type");
    // Undated events are named in the title.
    if (table.undated > 0) {
        // Adds the undated count.
        title +=
            QStringLiteral(" (%1 on days that are no dates, not drawn)")
                .arg(QString::fromStdString(CountText(static_cast<std::uint64_t>(table.undated))));
    }
    // The title, then the body below it.
    QRectF body = DrawTitle(painter, m, panel, title);
    // The legend takes the top of the body; the plot sits below it.
    body.setTop(body.top() + Legend(&painter, m, body.topLeft(), body.width(), table.series) +
                m.Gap() / 2);
    // Neither the plot nor any axis when no date has events.
    if (table.counts.empty()) {
        // Says there are none.
        DrawNoData(painter, body, QStringLiteral("No events in the history"));
        // Stops after the message.
        return;
    }
    // No plot when there is not enough room.
    if (!RoomToPlot(m, body)) {
        // Stops.
        return;
    }
    // The axis runs from zero to the tallest bar, with steps of at least 1, since counts are whole
    // numbers.
    const CAxis axis = RoundAxis(0, static_cast<double>(table.Highest()), RowsFor(m, body), 1);
    // Counts as labels.
    const QRectF plot = DrawValueAxis(painter, m, body, axis, [](double value) {
        return QString::fromStdString(CountText(static_cast<std::uint64_t>(value)));
    });
    // The earliest date; the map is sorted by date.
    const QDate first = table.counts.begin()->first;
    // The latest date.
    const QDate last = table.counts.rbegin()->first;
    // Every day from first to last gets a slot, including days without events.
    const qint64 dayCount = first.daysTo(last) + 1;
    // One slot's width.
    const qreal slot = plot.width() / static_cast<qreal>(dayCount);
    // Narrow bars touch; wide ones keep a gap between days.
    const qreal bar = slot >= 4 * m.Pen() ? slot * 0.75 : slot;
    // Pixels per event.
    const qreal scale = plot.height() / (axis.high - axis.low);
    // No antialiasing, so neighbouring bars and segments meet without blurred edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A bar per date.
    for (const auto& [date, row] : table.counts) {
        // Centred in its date's slot.
        const qreal x =
            plot.left() + static_cast<qreal>(first.daysTo(date)) * slot + (slot - bar) / 2;
        // Stacking starts at the bottom of the plot.
        qreal bottom = plot.bottom();
        // Series in legend order, stacked from the bottom.
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The segment's height.
            const qreal height = static_cast<qreal>(row[i]) * scale;
            // Empty series draw nothing.
            if (height > 0) {
                // Fills the segment.
                FillSeries(painter, QRectF(x, bottom - height, bar, height), table.series[i]);
            }
            // The next segment sits on top.
            bottom -= height;
        }
    }
    // Restores antialiasing for the text and lines.
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The width of an ISO date plus a line.
    const qreal labelWidth = m.fm.horizontalAdvance(QStringLiteral("0000-00-00")) + m.line;
    // Labels fall every n days, wide enough apart that they do not overlap. With a label of 80 and
    // a slot of 12, every 7th day. The 0.001 guards against a slot of zero.
    const qint64 every =
        std::max<qint64>(1, static_cast<qint64>(std::ceil(labelWidth / std::max(slot, 0.001))));
    // Label positions and texts.
    std::vector<std::pair<qreal, QString>> labels;
    // Each labelled day.
    for (qint64 i = 0; i < dayCount; i += every) {
        // Centred in the day's slot.
        labels.emplace_back(plot.left() + (static_cast<qreal>(i) + 0.5) * slot,
                            DayText(first.addDays(i)));
    }
    // Labels may run out to the panel's right edge, past the plot.
    DrawDateLabels(painter, m, plot, plot.left(), panel.right(), labels);
}

// The dates under a chart across visits, evenly spread over their time.
void DrawVisitDates(QPainter& painter, const CMetrics& m, const QRectF& plot, const QRectF& panel,
                    const CVisitTimes& times) {
    // Spans under two days show the time as well.
    const bool withTime = times.first.daysTo(times.last) < 2;
    // The label format.
    const QString format =
        withTime ? QStringLiteral("yyyy-MM-dd hh:mm") : QStringLiteral("yyyy-MM-dd");
    // A label's width plus two lines.
    const qreal labelWidth = m.fm.horizontalAdvance(times.first.toString(format)) + 2 * m.line;
    // A single instant gets one label; otherwise at least two, so both ends are labelled.
    const int count = times.first == times.last
                          ? 1
                          : std::max(2, static_cast<int>(plot.width() / labelWidth) + 1);
    // Label positions and texts.
    std::vector<std::pair<qreal, QString>> labels;
    // The span in seconds.
    const qint64 span = times.first.secsTo(times.last);
    // Each label.
    for (int i = 0; i < count; ++i) {
        // Evenly spaced. The integer division leaves the last label exactly at the last reading.
        const QDateTime when =
            count == 1 ? times.first : times.first.addSecs(span * i / (count - 1));
        // Positioned with the same marker margin as the points, so labels line up with markers.
        labels.emplace_back(times.XOf(plot, m.Marker(), when), when.toString(format));
    }
    // Labels may run past the plot.
    DrawDateLabels(painter, m, plot, plot.left(), panel.right(), labels);
}

// A line through a value at each visit that has one, with a marker at each.
void DrawVisitsPanel(QPainter& painter, const CMetrics& m, const QRectF& panel,
                     const QString& title, const QString& none, const CVisitTimes& times,
                     const std::function<std::optional<double>(const history::CVisitPoint&)>& value,
                     bool withZero, QColor colour,
                     const std::function<QString(double, int decimals)>& label) {
    // The title, then the body below it.
    const QRectF body = DrawTitle(painter, m, panel, title);
    // Only readings that have a value are plotted.
    std::vector<std::pair<QDateTime, double>> points;
    // The readings in time order.
    for (const auto& [when, visit] : times.points) {
        // Takes the value if present.
        if (const std::optional<double> v = value(*visit)) {
            // Keeps the reading.
            points.emplace_back(when, *v);
        }
    }
    // No values: a message, no plot.
    if (points.empty()) {
        // The message for this panel.
        DrawNoData(painter, body, none);
        // Stops.
        return;
    }
    // No plot when there is not enough room.
    if (!RoomToPlot(m, body)) {
        // Stops.
        return;
    }
    // withZero puts zero in the range, so the axis crosses zero.
    double low = withZero ? 0 : points.front().second;
    // Starts the range at low.
    double high = low;
    // Widens the range over the values.
    for (const auto& point : points) {
        // Lower bound.
        low = std::min(low, point.second);
        // Upper bound.
        high = std::max(high, point.second);
    }
    // A step of at least 0.01, so equal values still get a range.
    const CAxis axis = RoundAxis(low, high, RowsFor(m, body), 0.01);
    // The label shows the axis's decimals.
    const QRectF plot =
        DrawValueAxis(painter, m, body, axis, [&](double v) { return label(v, axis.decimals); });
    // A dashed line at zero.
    if (withZero) {
        // Thin and dashed.
        painter.setPen(QPen(Qt::black, m.Pen() / 2, Qt::DashLine));
        // Across the plot.
        painter.drawLine(QPointF(plot.left(), YOf(axis, plot, 0)),
                         QPointF(plot.right(), YOf(axis, plot, 0)));
    }
    // One path through all the points.
    QPainterPath line;
    // The points in time order.
    for (const auto& [when, v] : points) {
        // The point's position.
        const QPointF at(times.XOf(plot, m.Marker(), when), YOf(axis, plot, v));
        // Starts at the first point.
        if (line.elementCount() == 0) {
            // Moves to the first point.
            line.moveTo(at);
        } else {
            // Draws on to the next.
            line.lineTo(at);
        }
    }
    // The line, thicker than the axes.
    painter.setPen(QPen(colour, m.Pen() * 1.5));
    // Lines are not filled.
    painter.setBrush(Qt::NoBrush);
    // Draws the line.
    painter.drawPath(line);
    // Markers get a thin black rim.
    painter.setPen(QPen(Qt::black, m.Pen() / 2));
    // Markers are filled with the series colour.
    painter.setBrush(colour);
    // Markers drawn after the line sit on top of it.
    for (const auto& [when, v] : points) {
        // A circle of Marker's diameter.
        painter.drawEllipse(QPointF(times.XOf(plot, m.Marker(), when), YOf(axis, plot, v)),
                            m.Marker() / 2, m.Marker() / 2);
    }
    // Clears the brush for later drawing.
    painter.setBrush(Qt::NoBrush);
    // The dates under the plot.
    DrawVisitDates(painter, m, plot, panel, times);
}

// Chooses the largest unit the drift reaches twice. For 150 s: 150 / 60 = 2.5, so minutes; 150 /
// 3600 falls short, so minutes stay. No readings, or zero drift, give seconds.
const CDriftUnit& DriftUnitFor(const CVisitTimes& times) {
    // The largest absolute drift.
    double largest = 0;
    // Each reading.
    for (const auto& point : times.points) {
        // Only readings that have a drift.
        if (point.second->clockDriftSeconds) {
            // The drift's absolute value.
            largest =
                std::max(largest, std::abs(static_cast<double>(*point.second->clockDriftSeconds)));
        }
    }
    // Defaults to seconds.
    const CDriftUnit* chosen = &kDriftUnits.front();
    // From smallest to largest, so the last unit that qualifies wins.
    for (const CDriftUnit& unit : kDriftUnits) {
        // At least two of this unit.
        if (largest / unit.seconds >= kUnitsAtLeast) {
            // Keeps the unit.
            chosen = &unit;
        }
    }
    // The unit chosen.
    return *chosen;
}

// A + sign is added only above zero; negative numbers have their own sign and zero has none.
QString SignedNumber(double value, int decimals) {
    // The number with its decimals.
    const QString text = QString::number(value, 'f', decimals);
    // Adds the + sign.
    return value > 0 ? QStringLiteral("+") + text : text;
}

// Millivolts to volts with two decimals: 3712 gives "3.71 V".
QString VoltsText(int millivolts) {
    // The text.
    return QString::number(millivolts / 1000.0, 'f', 2) + QStringLiteral(" V");
}

}  // namespace

// One series per distinct type, in ascending order.
std::vector<CEventSeries> EventSeriesOf(const std::vector<history::CDayCount>& days) {
    // Every type, with duplicates.
    std::vector<int> types;
    // Each count.
    for (const history::CDayCount& day : days) {
        // Collects its type.
        types.push_back(day.type);
    }
    // Ascending.
    std::sort(types.begin(), types.end());
    // Duplicates removed.
    types.erase(std::unique(types.begin(), types.end()), types.end());
    // The series.
    std::vector<CEventSeries> series;
    // Each distinct type.
    for (std::size_t i = 0; i < types.size(); ++i) {
        // The type.
        const int type = types[i];
        // Types 0 to 15 take their name from EventTypeName; any other type is shown as "Type n".
        const bool named = type >= 0 && type < 16;
        // Colours cycle every seven series; after each full cycle the next pattern is used. Index
        // 9 gets colour 2 with BDiagPattern. From 21 series on, colour and pattern pairs repeat.
        series.push_back({type,
                          named ? QString::fromStdString(EventTypeName(type))
                                : QStringLiteral("Type %1").arg(type),
                          QColor(kSeriesColours[i % kSeriesColours.size()]),
                          kSeriesPatterns[(i / kSeriesColours.size()) % kSeriesPatterns.size()]});
    }
    // The series.
    return series;
}

// The painter's state is restored at the end, so callers keep their pen, font and hints.
void PaintHistoryCharts(QPainter& painter, const QRectF& area,
                        const history::CDeviceChartData& data, const QFont& font) {
    // Saves the painter's state.
    painter.save();
    // Sizes from the font on this device.
    const CMetrics m(font, painter.device());
    // Smooth lines.
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Smooth text.
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // A gap all round.
    const QRectF inner = area.adjusted(m.Gap(), m.Gap(), -m.Gap(), -m.Gap());
    // The heading with the serial number.
    QRectF rest =
        DrawTitle(painter, m, inner,
                  QStringLiteral("History of %1").arg(QString::fromStdString(data.serialNumber)));
    // Two lines go to the gaps between the three panels; the rest is shared out by kPanelShares.
    const qreal height = std::max<qreal>(0, rest.height() - 2 * m.line);
    // The three panels.
    std::array<QRectF, 3> panels;
    // From the top down.
    qreal top = rest.top();
    // Each panel.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // Its share of the height.
        panels[i] = QRectF(rest.left(), top, rest.width(), height * kPanelShares[i]);
        // A line's gap below each.
        top = panels[i].bottom() + m.line;
    }
    // The events panel.
    DrawEventsPanel(painter, m, panels[0], CDayTable(data.days));
    // Built once and used by both visit panels.
    const CVisitTimes times(data.visits);
    // The battery panel.
    DrawVisitsPanel(
        painter, m, panels[1], QStringLiteral("Battery at each login (V)"),
        QStringLiteral("No logins in the history"), times,
        [](const history::CVisitPoint& visit) {
            // Every login has a battery reading, so every login gets a point.
            return std::optional<double>(visit.batteryMillivolts / 1000.0);
        },
        false, QColor(kBatteryColour),
        [](double v, int decimals) { return QString::number(v, 'f', std::max(decimals, 1)); });
    // The drift unit is chosen before the panel, since both the title and the values use it.
    const CDriftUnit& unit = DriftUnitFor(times);
    // The drift panel.
    DrawVisitsPanel(
        painter, m, panels[2],
        QStringLiteral("Clock drift at each login (%1; + is the device ahead of the PC)")
            .arg(QString::fromUtf8(unit.name)),
        QStringLiteral("No clock readings in the history"), times,
        [&unit](const history::CVisitPoint& visit) {
            // Logins without a drift reading give no point.
            return visit.clockDriftSeconds
                       ? std::optional<double>(static_cast<double>(*visit.clockDriftSeconds) /
                                               unit.seconds)
                       : std::nullopt;
        },
        true, QColor(kDriftColour), SignedNumber);
    // Restores the painter.
    painter.restore();
}

QImage HistoryChartsImage(const history::CDeviceChartData& data, QSize size, qreal pixelRatio,
                          const QFont& font) {
    // Sized in physical pixels. With the ratio set, painting uses logical units, as the widget
    // does.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    // The pixel ratio.
    image.setDevicePixelRatio(pixelRatio);
    // White first, since the painting does not fill the background.
    image.fill(Qt::white);
    // A painter on the image.
    QPainter painter(&image);
    // The same painting as on screen.
    PaintHistoryCharts(painter, QRectF(QPointF(0, 0), QSizeF(size)), data, font);
    // The image.
    return image;
}

// The text of the charts for a screen reader and the tooltip.
QString HistoryChartsSummary(const history::CDeviceChartData& data) {
    // Counts by date.
    const CDayTable table(data.days);
    // Sentences.
    QStringList parts;
    // No events.
    if (table.total == 0) {
        // Says so.
        parts << QStringLiteral("No events.");
    } else {
        // Per-type totals.
        QStringList byType;
        // Summed from the raw counts, so undated events count here too.
        std::map<int, std::int64_t> perType;
        // Each count.
        for (const history::CDayCount& day : data.days) {
            // Added to its type.
            perType[day.type] += day.count;
        }
        // In series order.
        for (const CEventSeries& series : table.series) {
            // Name and count.
            byType << QStringLiteral("%1 %2")
                          .arg(series.name)
                          .arg(QString::fromStdString(
                              CountText(static_cast<std::uint64_t>(perType[series.type]))));
        }
        // The total count.
        QString events =
            QStringLiteral("%1 events")
                .arg(QString::fromStdString(CountText(static_cast<std::uint64_t>(table.total))));
        // Only dated days count here.
        if (!table.counts.empty()) {
            // Days with events and their range.
            events += QStringLiteral(" on %1 days from %2 to %3")
                          .arg(table.counts.size())
                          .arg(DayText(table.counts.begin()->first),
                               DayText(table.counts.rbegin()->first));
        }
        // One sentence for the events.
        parts << events + QStringLiteral(": ") + byType.join(QStringLiteral(", ")) +
                     QStringLiteral(".");
    }
    // No logins.
    if (data.visits.empty()) {
        // Says so.
        parts << QStringLiteral("No logins.");
    } else {
        // The last entry as given in the list, not the latest in time.
        const history::CVisitPoint& last = data.visits.back();
        // The count of logins and the last battery reading.
        parts << QStringLiteral("%1 logins; battery at the last %2.")
                     .arg(data.visits.size())
                     .arg(VoltsText(last.batteryMillivolts));
        // Drift only when that login has one.
        if (last.clockDriftSeconds) {
            // Always in seconds, with a sign.
            parts << QStringLiteral("Clock drift then %1 s.")
                         .arg(SignedNumber(static_cast<double>(*last.clockDriftSeconds), 0));
        }
    }
    // Sentences joined by spaces.
    return parts.join(QLatin1Char(' '));
}

namespace {

// The charts are a picture to a screen reader, which reads a picture's
// description; a plain widget is a filler that it passes over.
QAccessibleInterface* ChartsAsPicture(const QString& /*className*/, QObject* object) {
    // The factory is asked about every object; a null return for other objects leaves them to Qt's
    // own interfaces.
    auto* view = dynamic_cast<CHistoryChartView*>(object);
    // The view as a picture.
    return view != nullptr ? new QAccessibleWidget(view, QAccessible::Graphic) : nullptr;
}

}  // namespace

// Sets the view up.
CHistoryChartView::CHistoryChartView(QWidget* parent) : QWidget(parent) {
    // The static runs once per process, so the factory is installed only once however many views
    // are built.
    static const bool kPictureRoleInstalled = [] {
        // Installs the factory.
        QAccessible::installFactory(ChartsAsPicture);
        // Marks it done.
        return true;
    }();
    // Uses the value so the static is not flagged as unused.
    static_cast<void>(kPictureRoleInstalled);
    // The name a screen reader gives.
    setAccessibleName(QStringLiteral("Charts"));
    // A picture does not take focus.
    setFocusPolicy(Qt::NoFocus);
    // Qt skips erasing the background, since paintEvent fills the whole widget with white.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An empty data set, so the description and tooltip exist before any data arrives.
    SetData({});
}

// Each new data set refreshes the description, the tooltip and the picture together.
void CHistoryChartView::SetData(history::CDeviceChartData chartData) {
    // Takes the data.
    m_data = std::move(chartData);
    // The summary.
    setAccessibleDescription(HistoryChartsSummary(m_data));
    // The same text as the tooltip.
    setToolTip(accessibleDescription());
    // Repaints.
    update();
}

// At the widget's current size, ratio and font, so it matches what is on screen.
QImage CHistoryChartView::Picture() const {
    // The picture.
    return HistoryChartsImage(m_data, size(), devicePixelRatioF(), font());
}

// 80 digit widths by 32 lines.
QSize CHistoryChartView::sizeHint() const {
    // Measured in the widget's font.
    const QFontMetrics fm(font());
    // The preferred size.
    return {fm.horizontalAdvance(QLatin1Char('0')) * 80, fm.height() * 32};
}

// Half the width and about two thirds of the height of sizeHint.
QSize CHistoryChartView::minimumSizeHint() const {
    // Measured in the widget's font.
    const QFontMetrics fm(font());
    // The smallest size.
    return {fm.horizontalAdvance(QLatin1Char('0')) * 40, fm.height() * 20};
}

// Paints the charts.
void CHistoryChartView::paintEvent(QPaintEvent* /*event*/) {
    // A painter on the widget.
    QPainter painter(this);
    // White behind everything.
    painter.fillRect(rect(), Qt::white);
    // The charts over the whole widget.
    PaintHistoryCharts(painter, rect(), m_data, font());
}

}  // namespace tarvik
