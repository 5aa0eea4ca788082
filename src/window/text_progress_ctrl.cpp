/*
 * Draws a progress bar as two rectangles, the filled part and the rest, and writes its text over
 * the whole widget twice, once clipped to each part, so the text takes a contrasting colour on
 * each side of the bar's edge. SetPos repaints at once, and only when the bar's width in whole
 * pixels changes. It compares against the width cached from the last repaint, which resizeEvent
 * clears. SetText only queues a repaint.
 */
#include "window/text_progress_ctrl.h"

#include <QPainter>

namespace tarvik {

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent)
    : QWidget(parent),
      m_barColour(palette().color(QPalette::Highlight)),
      m_backColour(palette().color(QPalette::Base)),
      m_textOnBarColour(palette().color(QPalette::Base)),
      m_textOnBackColour(palette().color(QPalette::Highlight)) {
    // Painting covers every pixel: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double CTextProgressCtrl::Fraction() const {
    return static_cast<double>(m_pos - m_min) / static_cast<double>(m_max - m_min);
}

int CTextProgressCtrl::BarWidth() const {
    return static_cast<int>(static_cast<double>(width()) * Fraction());
}

// Example: on a widget 30 pixels wide, position 50 gives a bar 15 wide and 51 gives 15.3,
// truncated to 15, so moving from 50 to 51 paints nothing.
int CTextProgressCtrl::SetPos(int position) {
    const int old = m_pos;
    m_pos = position;
    const int barWidth = BarWidth();
    if (barWidth != m_barWidth) {
        m_barWidth = barWidth;
        // repaint draws before returning instead of queuing, so the bar moves even while the event
        // loop is not running.
        repaint();
    }
    return old;
}

void CTextProgressCtrl::SetText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        update();
    }
}

void CTextProgressCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    const QRect bar(all.left(), all.top(), BarWidth(), all.height());
    // bar.right() is the bar's last pixel column, so the rest starts just after it; with an empty
    // bar, right() is left - 1 and the rest covers the whole widget.
    const QRect rest(bar.right() + 1, all.top(), all.width() - bar.width(), all.height());
    painter.fillRect(bar, m_barColour);
    painter.fillRect(rest, m_backColour);
    const QString text =
        m_text.isEmpty() ? QStringLiteral("%1 %").arg(static_cast<int>(Fraction() * 100)) : m_text;
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    // A letter that straddles the bar's edge is drawn half in each colour.
    painter.setClipRect(bar);
    painter.setPen(m_textOnBarColour);
    painter.drawText(all, flags, text);
    painter.setClipRect(rest);
    painter.setPen(m_textOnBackColour);
    painter.drawText(all, flags, text);
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // -1 differs from the width of any position within the range, so the next SetPos repaints.
    m_barWidth = -1;
}

}  // namespace tarvik
