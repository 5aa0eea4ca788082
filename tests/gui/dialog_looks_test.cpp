// How the template dialogs look and read, taken from what they draw and from
// what they tell a screen reader. Run at scale 1 and at QT_SCALE_FACTOR=2.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>
#include <memory>
#include <optional>

#include "app/control_ids.h"
#include "window/dialog_builder.h"
#include "window/text_progress_ctrl.h"

namespace tarvik::test {
namespace {

const DialogTemplate* const kTemplates[] = {
    &kMainWindowTemplate,     &kAboutTemplate,  &kErrorTemplate,          &kPasswordTemplate,
    &kChangePasswordTemplate, &kUpdateTemplate, &kUpdateProgressTemplate, &kReadoutProgressTemplate,
};

std::unique_ptr<CTemplateDialog> Show(const DialogTemplate& dialogTemplate) {
    auto dialog = std::make_unique<CTemplateDialog>(
        dialogTemplate, nullptr,
        [](const DialogControl&, QWidget* parent) { return new CTextProgressCtrl(parent); });
    dialog->show();
    return dialog;
}

// Where a control draws its text: the style's room for it.
QRect TextRoom(QWidget& control) {
    QStyleOptionButton option;
    option.initFrom(&control);
    if (auto* box = qobject_cast<QCheckBox*>(&control)) {
        option.text = box->text();
        return control.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &control);
    }
    if (auto* button = qobject_cast<QPushButton*>(&control)) {
        option.text = button->text();
        return control.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &control);
    }
    return control.contentsRect();
}

QString TextOf(QWidget& control) {
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        return button->text();
    }
    return {};
}

bool Ink(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

// The first and last columns, in device pixels, in which an area of the image holds ink.
std::optional<std::pair<int, int>> InkColumns(const QImage& image, const QRect& area) {
    std::optional<std::pair<int, int>> columns;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (Ink(image, x, y)) {
                columns = {std::min(columns ? columns->first : x, x),
                           std::max(columns ? columns->second : x, x)};
            }
        }
    }
    return columns;
}

// The first and last rows, in device pixels, in which some columns of the image hold ink.
std::optional<std::pair<int, int>> InkRows(const QImage& image, int left, int right) {
    std::optional<std::pair<int, int>> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x <= right; ++x) {
            if (Ink(image, x, y)) {
                rows = {rows ? rows->first : y, y};
            }
        }
    }
    return rows;
}

QRect Scaled(const QRect& logical, qreal ratio) {
    return {qRound(logical.x() * ratio), qRound(logical.y() * ratio),
            qRound(logical.width() * ratio), qRound(logical.height() * ratio)};
}

}  // namespace

class DialogLooksTest : public QObject {
    Q_OBJECT

private slots:
    void EveryTextFitsItsBox();
    void GroupCaptionsSitOnTheFrameLine();
    void EveryEditAndComboBoxIsLabelled();
};

void DialogLooksTest::EveryTextFitsItsBox() {
    for (const DialogTemplate* dialogTemplate : kTemplates) {
        const auto dialog = Show(*dialogTemplate);
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            const QString text = TextOf(*control);
            if (text.isEmpty() || control->parentWidget() != dialog.get()) {
                continue;
            }
            const QString what = QStringLiteral("%1: \"%2\"").arg(dialogTemplate->caption, text);
            // By the font's measure...
            const QRect room = TextRoom(*control);
            const QFontMetrics metrics = control->fontMetrics();
            QVERIFY2(metrics.horizontalAdvance(text) <= room.width(), qPrintable(what));
            QVERIFY2(metrics.height() <= room.height(), qPrintable(what));
            // ...and by what is drawn: the text's ink ends before its room does.
            const QImage image = control->grab().toImage();
            const QRect deviceRoom =
                Scaled(room, image.devicePixelRatio()).intersected(image.rect());
            const auto ink = InkColumns(image, deviceRoom.adjusted(1, 1, -1, -1));
            QVERIFY2(ink.has_value(), qPrintable(what + " draws nothing"));
            QVERIFY2(ink->second < deviceRoom.right() - 1, qPrintable(what + " is cut off"));
        }
    }
}

void DialogLooksTest::GroupCaptionsSitOnTheFrameLine() {
    const auto dialog = Show(kMainWindowTemplate);
    const QList<QGroupBox*> boxes = dialog->findChildren<QGroupBox*>();
    QCOMPARE(boxes.size(), 5);
    for (QGroupBox* box : boxes) {
        const QImage image = box->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // The frame's top line, seen in the middle of the box, past the caption.
        const QColor background = box->palette().color(QPalette::Window);
        int line = 0;
        while (line < image.height() && image.pixelColor(image.width() / 2, line) == background) {
            ++line;
        }
        const qreal lineY = line / ratio;
        QVERIFY2(lineY < box->height() / 2.0, qPrintable(box->title()));
        // The caption on the line, its middle at the line's height. Its
        // columns: past the frame's left edge, to well beyond its own width.
        const int captionLeft = qRound(2 * ratio);
        const int captionRight =
            qRound(2 * box->fontMetrics().horizontalAdvance(box->title()) * ratio);
        const auto caption = InkRows(image, captionLeft, captionRight);
        QVERIFY2(caption.has_value(), qPrintable(box->title()));
        const qreal captionMiddle = (caption->first + caption->second + 1) / 2.0 / ratio;
        QVERIFY2(std::abs(captionMiddle - lineY) <= 2.0,
                 qPrintable(QStringLiteral("%1: caption's middle at %2, line at %3")
                                .arg(box->title())
                                .arg(captionMiddle)
                                .arg(lineY)));
        // The controls in the box stay clear of the line (two pixels: etched).
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            if (control->parentWidget() == dialog.get() &&
                qobject_cast<QGroupBox*>(control) == nullptr &&
                box->geometry().contains(control->geometry().center())) {
                QVERIFY2(control->y() >= box->y() + lineY + 2,
                         qPrintable(QStringLiteral("%1: a control at %2, the line at %3")
                                        .arg(box->title())
                                        .arg(control->y())
                                        .arg(box->y() + lineY)));
            }
        }
    }
}

void DialogLooksTest::EveryEditAndComboBoxIsLabelled() {
    // The label a screen reader names each control by: the one beside or above
    // it. Only the battery level shares the label "Battery" with the voltage,
    // and keeps a name of its own.
    const std::map<int, QString> kMainWindowExceptions = {{kBatteryVoltageEdit, "Battery"},
                                                          {kBatteryLevelEdit, ""}};
    int checked = 0;
    for (const DialogTemplate* dialogTemplate : kTemplates) {
        const auto dialog = Show(*dialogTemplate);
        for (std::size_t i = 0; i < dialogTemplate->controlCount; ++i) {
            const DialogControl& c = dialogTemplate->controls[i];
            if (c.kind != EControlKind::Edit && c.kind != EControlKind::ComboBox) {
                continue;
            }
            QString expected = QString::fromUtf8(c.accessibleName);
            if (dialogTemplate == &kMainWindowTemplate && kMainWindowExceptions.count(c.id) != 0) {
                expected = kMainWindowExceptions.at(c.id);
            }
            QAccessibleInterface* control =
                QAccessible::queryAccessibleInterface(dialog->Control(c.id));
            QVERIFY(control != nullptr);
            const auto labels = control->relations(QAccessible::Label);
            const QString label =
                labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
            QVERIFY2(label == expected,
                     qPrintable(QStringLiteral("%1 %2: labelled \"%3\", not \"%4\"")
                                    .arg(dialogTemplate->caption)
                                    .arg(c.id)
                                    .arg(label, expected)));
            QVERIFY(!control->text(QAccessible::Name).isEmpty());
            // The edit field of a combo box that takes typed text is named too.
            if (auto* combo = dialog->ControlAs<QComboBox>(c.id); combo && combo->lineEdit()) {
                QCOMPARE(combo->lineEdit()->accessibleName(), expected);
            }
            ++checked;
        }
    }
    QCOMPARE(checked, 26 + 1 + 2 + 3);
}

}  // namespace tarvik::test

QTEST_MAIN(tarvik::test::DialogLooksTest)
#include "dialog_looks_test.moc"
