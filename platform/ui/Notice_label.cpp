/*
 * Draws a label's text and measures its height using the same wrapping, which breaks at word
 * boundaries or anywhere. As a result heightForWidth and paintEvent agree on how many lines a
 * width yields, and a long word with no break point still wraps.
 */
#include "Notice_label.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace ui {

namespace {

QTextOption Wrapping(Qt::Alignment alignment) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

}  // namespace

int Notice_label::Text_Height(const QFont& font, const QString& text, int width) {
    // Empty text, or no room for it, lays out no lines and so gives height 0.
    if (text.isEmpty() || width <= 0) return 0;
    QTextLayout layout(text, font);
    layout.setTextOption(Wrapping(Qt::AlignLeft | Qt::AlignTop));
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Lines stack one under another. The sum is rounded up at the end, so three lines of 15.4
        // give 46.2 and then 47, and the last line is not clipped.
        height += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

int Notice_label::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // The room for text is the width left after the contents margins and the label's own margin on
    // each side; paintEvent shrinks its rectangle by the same amounts.
    const int room = width - margins.left() - margins.right() - 2 * margin();
    return Text_Height(font(), text(), room) + margins.top() + margins.bottom() + 2 * margin();
}

void Notice_label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    painter.drawText(QRectF(room), text(), Wrapping(alignment()));
}

}  // namespace ui
