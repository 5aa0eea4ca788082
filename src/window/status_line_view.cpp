/*
 * Builds the sunken status label in dialog units below the template and shows each status's text
 * in it, in its tooltip and in its accessible description.
 */
#include "window/status_line_view.h"

#include "window/dialog_exchange.h"

namespace tarvik {

CStatusLineView::CStatusLineView(CTemplateDialog& window) : QLabel(&window) {
    const CDialogUnits units(DialogFont());
    setGeometry(units.ToPixels(kX, kY, kWidth, kHeight));
    // The window is set to the template's own size plus the line's height in pixels, so the line
    // placed at kY fits below the template's controls.
    const QRect client = units.ToPixels(0, 0, window.Template().cx, window.Template().cy);
    window.resize(client.width(), client.height() + units.ToPixels(0, 0, 0, kHeight).height());
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Status"));
}

void CStatusLineView::Show(const CSessionStatus& status) {
    const QString text = DisplayText(StatusLineText(status));
    setText(text);
    // A line too long for the window is clipped; its whole text is here.
    setToolTip(text);
    setAccessibleDescription(text);
}

}  // namespace tarvik
