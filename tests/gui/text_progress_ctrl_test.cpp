// The text progress bar: when it repaints, and what it paints.
#include <QImage>
#include <QtTest>

#include "window/text_progress_ctrl.h"

namespace tarvik::test {

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

class TextProgressCtrlTest : public QObject {
    Q_OBJECT

private slots:
    void RepaintsOnlyWhenTheBarWidthChanges();
    void PaintsBarAndTextInTwoColours();
    void WindowTextReplacesThePercentage();
};

void TextProgressCtrlTest::RepaintsOnlyWhenTheBarWidthChanges() {
    QWidget window;
    CTextProgressCtrl bar(&window);
    bar.setGeometry(0, 0, 200, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    CPaintCounter counter(bar);
    QCOMPARE(bar.SetPos(50), 0);
    QCOMPARE(counter.paints, 1);  // at once, not later
    QCOMPARE(bar.SetPos(50), 50);
    QCOMPARE(counter.paints, 1);
    // 50.25 % of 200 pixels is still 100 pixels: no repaint.
    bar.resize(400, 20);
    QCoreApplication::processEvents();
    const int afterResize = counter.paints;
    QCOMPARE(bar.SetPos(50), 50);  // same width as before the resize, yet repainted
    QCOMPARE(counter.paints, afterResize + 1);
    QCOMPARE(bar.SetPos(101), 50);  // not clamped
    QCOMPARE(bar.Pos(), 101);
}

void TextProgressCtrlTest::PaintsBarAndTextInTwoColours() {
    CTextProgressCtrl bar(nullptr);
    bar.resize(200, 20);
    bar.SetPos(50);
    QImage image(bar.size(), QImage::Format_RGB32);
    bar.render(&image);
    const QColor highlight = bar.palette().color(QPalette::Highlight);
    const QColor base = bar.palette().color(QPalette::Base);
    QCOMPARE(image.pixelColor(2, 2), highlight);
    QCOMPARE(image.pixelColor(99, 2), highlight);
    QCOMPARE(image.pixelColor(100, 2), base);
    QCOMPARE(image.pixelColor(197, 2), base);
    // The text "50 %" straddles the bar's end: left of it drawn in the window
    // colour over the bar, right of it in the highlight colour over the rest.
    int textOnBar = 0;
    int textOnBack = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 70; x < 130; ++x) {
            const QColor c = image.pixelColor(x, y);
            textOnBar += x < 100 && c != highlight ? 1 : 0;
            textOnBack += x >= 100 && c != base ? 1 : 0;
        }
    }
    QVERIFY(textOnBar > 10);
    QVERIFY(textOnBack > 10);
}

void TextProgressCtrlTest::WindowTextReplacesThePercentage() {
    CTextProgressCtrl bar(nullptr);
    bar.resize(200, 20);
    bar.SetPos(0);
    const auto render = [&bar] {
        QImage image(bar.size(), QImage::Format_RGB32);
        bar.render(&image);
        return image;
    };
    const QImage percentage = render();
    bar.SetText(QStringLiteral("Waiting for the device"));
    QCOMPARE(bar.Text(), QString("Waiting for the device"));
    QVERIFY(render() != percentage);
    bar.SetText(QString());
    QCOMPARE(render(), percentage);
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::TextProgressCtrlTest)
#include "text_progress_ctrl_test.moc"
