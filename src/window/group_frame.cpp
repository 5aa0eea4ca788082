#include "window/group_frame.h"

#include <qdrawutil.h>
#include <QStylePainter>

namespace tarvik {
namespace {

// The gap, in pixels, the caption leaves in the line on either side.
constexpr int kCaptionGap = 2;

}  // namespace

CGroupFrame::CGroupFrame(const QString& caption, int captionIndent, QWidget* parent)
    : QGroupBox(caption, parent), m_captionIndent(captionIndent) {}

QRect CGroupFrame::CaptionRect() const {
    const QFontMetrics metrics = fontMetrics();
    return {m_captionIndent, 0, metrics.horizontalAdvance(title()) + 2 * kCaptionGap,
            metrics.height()};
}

int CGroupFrame::FrameTop() const {
    return fontMetrics().height() / 2;
}

void CGroupFrame::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const QRect caption = CaptionRect();
    // An etched line, as group boxes have on Windows; the styles' own group
    // box frame would move itself down below a caption.
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(caption));
    qDrawShadeRect(&painter, rect().adjusted(0, FrameTop(), 0, 0), palette(), true);
    painter.restore();
    painter.drawItemText(caption, Qt::AlignCenter | Qt::TextSingleLine, palette(), isEnabled(),
                         title(), QPalette::WindowText);
}

}  // namespace tarvik
