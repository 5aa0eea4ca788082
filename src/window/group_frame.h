#pragma once

#include <QGroupBox>

namespace tarvik {

// A group box drawn as the templates were made for: the frame's top line at
// half the caption's height, the caption on it, interrupting it, from
// `captionIndent` pixels on. The first row of controls, placed just below the
// caption, stays clear of the frame. Qt's own styles draw the caption above
// the frame instead, which puts the frame's top line onto that row.
class CGroupFrame : public QGroupBox {
public:
    CGroupFrame(const QString& caption, int captionIndent, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the caption is drawn, with the gap it leaves in the frame's line.
    QRect CaptionRect() const;
    // The height of the frame's top line within the box.
    int FrameTop() const;

    int m_captionIndent;
};

}  // namespace tarvik
