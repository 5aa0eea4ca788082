#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace tarvik {

// A progress bar that writes its percentage (or a text of its own) over
// itself, in the window colour where the bar lies under the text and in the
// highlight colour elsewhere. It repaints from SetPos only when the bar's
// width in pixels changes, and never erases its background, so it does not
// flicker during a fast transfer.
class CTextProgressCtrl : public QWidget {
public:
    explicit CTextProgressCtrl(QWidget* parent);

    // Moves the bar; returns the previous position. Not clamped to the range.
    int SetPos(int position);
    int Pos() const { return m_pos; }
    // Drawn instead of the percentage while not empty.
    void SetText(const QString& text);
    const QString& Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double Fraction() const;
    int BarWidth() const;

    int m_pos = 0;
    int m_min = 0;
    int m_max = 100;
    QString m_text;
    int m_barWidth = -1;  // of the bar last drawn; -1: not yet drawn
    QColor m_barColour;
    QColor m_backColour;
    QColor m_textOnBarColour;
    QColor m_textOnBackColour;
};

}  // namespace tarvik
