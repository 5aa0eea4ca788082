// The history's charts as pictures: what they show of the data, measured in
// the pixels they paint, at 100 % and 200 %.
#include <QImage>
#include <QtTest>
#include <algorithm>
#include <set>
#include <utility>

#include "fake_history.h"
#include "window/dialog_builder.h"
#include "window/history_chart.h"
#include "window/history_csv.h"

namespace tarvik::test {
namespace {

// The logical size asked of HistoryChartsImage; at ratio 2 the image comes back twice as large
// every way, as the 200 % test checks.
const QSize kPictureSize(800, 600);

// Per column of the events panel (the picture's upper half), the longest
// unbroken run of pixels of each of two colours.
struct CColumnRuns {
    int first = 0;
    int second = 0;
};

// Scans each column top to bottom over the upper half only, keeping a running count for each
// colour that drops to zero on any other pixel, and records the longest run. The alpha byte is
// masked off so only RGB is compared, and callers pass colours masked the same way. Example: a
// column reading beacon, beacon, radar, beacon gives first = 2 and second = 1.
std::vector<CColumnRuns> Runs(const QImage& image, QRgb first, QRgb second) {
    std::vector<CColumnRuns> columns(static_cast<std::size_t>(image.width()));
    for (int x = 0; x < image.width(); ++x) {
        int runFirst = 0;
        int runSecond = 0;
        for (int y = 0; y < image.height() / 2; ++y) {
            const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
            runFirst = pixel == first ? runFirst + 1 : 0;
            runSecond = pixel == second ? runSecond + 1 : 0;
            CColumnRuns& runs = columns[static_cast<std::size_t>(x)];
            runs.first = std::max(runs.first, runFirst);
            runs.second = std::max(runs.second, runSecond);
        }
    }
    return columns;
}

// The segments' heights of the small fixture's two bars: Beacon and Radar on
// the first day, Beacon on the third; the columns of each bar.
struct CBars {
    int beaconFirstDay = 0;
    int radarFirstDay = 0;
    int beaconThirdDay = 0;
    int firstDayColumns = 0;
    int thirdDayColumns = 0;
};

// Sorts the columns by their runs: a column whose beacon run passes twice the swatch is a bar, the
// first day's stacked bar if its radar run passes that too, else the third day's. Each such column
// overwrites the heights, so the last one's runs are kept, while the counts give each bar's width
// in columns.
CBars MeasureBars(const QImage& image, QRgb beacon, QRgb radar, int legendSwatch) {
    CBars bars;
    // The legend's swatches are short runs of the same colours: left out.
    for (const CColumnRuns& runs : Runs(image, beacon, radar)) {
        // Skips columns that only cross a legend swatch or hold no beacon; a radar-only column is
        // skipped too, since the beacon run decides first.
        if (runs.first <= 2 * legendSwatch) {
            continue;
        }
        if (runs.second > 2 * legendSwatch) {
            bars.beaconFirstDay = runs.first;
            bars.radarFirstDay = runs.second;
            ++bars.firstDayColumns;
        } else {
            bars.beaconThirdDay = runs.first;
            ++bars.thirdDayColumns;
        }
    }
    return bars;
}

// Allows slack either way for anti-aliased and rounded bar edges: Near(41, 40, 2) holds, Near(43,
// 40, 2) does not.
bool Near(int measured, double expected, double slack) {
    return std::abs(measured - expected) <= slack;
}

// Alpha is masked, so only the RGB channels decide whether a pixel is white.
bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

class HistoryChartTest : public QObject {
    Q_OBJECT

private slots:
    void TheLegendNamesTheTypesInStackOrderWithDistinctFills();
    void BarsStackEachTypesCountsToScaleAtAnyPixelRatio();
    void DataThatIsEmptyOrOddDrawsWithoutFailing();
    void ASummaryTellsAScreenReaderWhatTheChartsShow();
    void CsvHasAHeaderAndQuotesWhatNeedsIt();
};

void HistoryChartTest::TheLegendNamesTheTypesInStackOrderWithDistinctFills() {
    // The small fixture holds only types 0 and 1, so exactly two series come out, in type order.
    const std::vector<CEventSeries> small = EventSeriesOf(SmallChartData().days);
    QCOMPARE(small.size(), std::size_t{2});
    QCOMPARE(small[0].name, QString("Beacon"));
    QCOMPARE(small[1].name, QString("Radar"));
    QVERIFY(small[0].colour != small[1].colour);

    // Every type the device knows, given in a shuffled order: in type order,
    // and no two filled alike once the colours run out.
    std::vector<history::CDayCount> all;
    // All sixteen types 0 to 15 on one day, one event each, given out of order so that only the
    // sort in EventSeriesOf can put them in order.
    for (int type : {15, 3, 0, 7, 12, 1, 9, 4, 14, 2, 6, 11, 5, 8, 13, 10}) {
        all.push_back({20261201, type, 1});
    }
    const std::vector<CEventSeries> series = EventSeriesOf(all);
    QCOMPARE(series.size(), std::size_t{16});
    // A fill is a colour and a pattern together; the set being as large as the series proves that
    // no two series share both, even where colours repeat.
    std::set<std::pair<QRgb, int>> fills;
    for (std::size_t i = 0; i < series.size(); ++i) {
        QCOMPARE(series[i].type, static_cast<int>(i));
        fills.insert({series[i].colour.rgb(), static_cast<int>(series[i].pattern)});
    }
    QCOMPARE(fills.size(), series.size());
    QCOMPARE(series[5].name, QString("Cover ON"));
    QCOMPARE(series[10].name, QString("Type 10"));
}

void HistoryChartTest::BarsStackEachTypesCountsToScaleAtAnyPixelRatio() {
    const std::vector<CEventSeries> series = EventSeriesOf(SmallChartData().days);
    const QRgb beacon = series[0].colour.rgb() & 0xFFFFFF;
    const QRgb radar = series[1].colour.rgb() & 0xFFFFFF;
    // Runs no longer than twice the font's ascent are treated as legend swatches, not bars.
    const int swatch = QFontMetrics(DialogFont()).ascent();

    const QImage single = HistoryChartsImage(SmallChartData(), kPictureSize, 1, DialogFont());
    QCOMPARE(single.size(), kPictureSize);
    const CBars bars = MeasureBars(single, beacon, radar, swatch);
    // 2 and 4 events on the first day, 6 on the third: heights 1 : 2 : 3.
    const int unit = bars.beaconFirstDay;
    QVERIFY2(unit > 2 * swatch, qPrintable(QString::number(unit)));
    QVERIFY2(Near(bars.radarFirstDay, 2 * unit, 2),
             qPrintable(QString::number(bars.radarFirstDay)));
    QVERIFY2(Near(bars.beaconThirdDay, 3 * unit, 2),
             qPrintable(QString::number(bars.beaconThirdDay)));
    QVERIFY(bars.firstDayColumns > 0);
    // Both bars have the same width, give or take one column.
    QVERIFY(Near(bars.thirdDayColumns, bars.firstDayColumns, 1));

    // The same picture at 200 %: twice the pixels every way, the same layout.
    const QImage doubled = HistoryChartsImage(SmallChartData(), kPictureSize, 2, DialogFont());
    QCOMPARE(doubled.size(), kPictureSize * 2);
    QCOMPARE(doubled.devicePixelRatio(), 2.0);
    // At ratio 2 the swatch threshold doubles with the pixels.
    const CBars twice = MeasureBars(doubled, beacon, radar, 2 * swatch);
    // Heights and widths double within 3 pixels, which allows for a rounding pixel at each edge
    // after doubling.
    QVERIFY2(Near(twice.beaconFirstDay, 2 * bars.beaconFirstDay, 3),
             qPrintable(QString::number(twice.beaconFirstDay)));
    QVERIFY(Near(twice.radarFirstDay, 2 * bars.radarFirstDay, 3));
    QVERIFY(Near(twice.beaconThirdDay, 2 * bars.beaconThirdDay, 3));
    QVERIFY(Near(twice.firstDayColumns, 2 * bars.firstDayColumns, 3));
}

void HistoryChartTest::DataThatIsEmptyOrOddDrawsWithoutFailing() {
    history::CDeviceChartData undated = SmallChartData();
    // A device clock that said month 0, and a type beyond the device's names.
    undated.days.push_back({20260015, 3, 9});
    undated.days.push_back({20261202, 99, 1});
    // One visit and no events; sameDay has a huge count, two visits at the same instant with a
    // drift of 500 days, and a timestamp that does not parse.
    history::CDeviceChartData oneVisit{"WD000001", {}, {{"2026-12-15T08:00:00Z", 3300, 0}}};
    history::CDeviceChartData sameDay{"WD000002",
                                      {{20261201, 0, 1000000}},
                                      {{"2026-12-15T08:00:00Z", 3300, 86400 * 500},
                                       {"2026-12-15T08:00:00Z", 3300, 86400 * 500},
                                       {"not a time", 3300, 1}}};
    for (const history::CDeviceChartData& data :
         {history::CDeviceChartData{"WD000000", {}, {}}, undated, oneVisit, sameDay}) {
        // Sizes down to 1×1 at both ratios must still return an image; only the full size is
        // checked for ink.
        for (const QSize size : {kPictureSize, QSize(40, 30), QSize(1, 1)}) {
            for (qreal ratio : {1.0, 2.0}) {
                const QImage image = HistoryChartsImage(data, size, ratio, DialogFont());
                QVERIFY(!image.isNull());
                if (size == kPictureSize) {
                    // At least its title.
                    QVERIFY(!AllWhite(image));
                }
            }
        }
    }
}

void HistoryChartTest::ASummaryTellsAScreenReaderWhatTheChartsShow() {
    // 8 Beacon (2 + 6) and 4 Radar make 12 events over the 2 distinct days; 3 logins; the last
    // battery of 3580 mV reads 3.58 V, and the last drift is +40 s.
    QCOMPARE(HistoryChartsSummary(SmallChartData()),
             QString("12 events on 2 days from 2026-12-01 to 2026-12-03: Beacon 8, Radar 4. "
                     "3 logins; battery at the last 3.58 V. Clock drift then +40 s."));
    QCOMPARE(HistoryChartsSummary({"WD000000", {}, {}}), QString("No events. No logins."));
}

void HistoryChartTest::CsvHasAHeaderAndQuotesWhatNeedsIt() {
    // The serial holds a quote and a comma, so the field is quoted and its quote doubled; month 0
    // prints as 2026-00-15, and the missing drift leaves its field empty.
    history::CDeviceChartData data{
        "WD\"7,1", {{20260015, 4, 3}}, {{"2026-12-15T08:00:00Z", 3580, std::nullopt}}};
    // Rows end in CRLF; an events row leaves the three visit fields empty, and a visit row leaves
    // the four day and type fields empty.
    QCOMPARE(QString::fromStdString(HistoryChartCsv(data)),
             QString("serial_number,row,day,type,type_name,events,recorded_utc,"
                     "battery_millivolts,clock_drift_seconds\r\n"
                     "\"WD\"\"7,1\",events,2026-00-15,4,Key,3,,,\r\n"
                     "\"WD\"\"7,1\",visit,,,,,2026-12-15T08:00:00Z,3580,\r\n"));
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::HistoryChartTest)
#include "history_chart_test.moc"
