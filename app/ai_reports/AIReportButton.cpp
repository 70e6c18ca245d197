/*
 * Draws a button whose label takes at most two lines, with a chevron at the right edge. The height
 * calculation and the painting both get their text from lines(), at the width textBox() leaves, so
 * the two agree on the line count. Nothing is cached, and a new font, label or width counts from
 * the next call.
 */
#include "ai_reports/AIReportButton.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int padding = 10;
constexpr int leastHeight = 32;
constexpr int chevron = 12;
constexpr int gap = 8;

}  // namespace

AIReportButton::AIReportButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setAccessibleName(label);
    setToolTip(label);
    setFont(Type::body());
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the hover border in paintEvent()
    // depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    followTheme(this, [this] { update(); });
}

QRect AIReportButton::textBox(const QRect& bounds) const {
    // A 260 pixel wide button loses 10 on the left and 10 + 12 + 8 on the right, leaving 220 for
    // text.
    return bounds.adjusted(padding, 0, -(padding + chevron + gap), 0);
}

QStringList AIReportButton::lines(int width) const {
    QStringList shown;
    if (width <= 0) return shown;
    const QFontMetrics metrics(font());
    QTextLayout layout(text(), font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read, as it decides where
        // the text breaks.
        line.setLineWidth(width);
        if (shown.size() == 1) {
            // The second line takes the rest of the name, cut short when it does not fit.
            shown << metrics.elidedText(text().mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        shown << text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown;
}

int AIReportButton::heightForWidth(int width) const {
    // Counts one line even when the width leaves no room and lines() returns nothing.
    const int count = std::max<qsizetype>(1, lines(textBox(QRect(0, 0, width, 0)).width()).size());
    // With a line spacing of 17, one line needs 29 and is raised to 32, while two lines need 46.
    return std::max(leastHeight, count * QFontMetrics(font()).lineSpacing() + 12);
}

QSize AIReportButton::sizeHint() const {
    const int width = QFontMetrics(font()).horizontalAdvance(text()) + 2 * padding + chevron + gap;
    // The height is worked out for the capped width, so a long name already counts its second
    // line.
    return {std::min(width, 260), heightForWidth(std::min(width, 260))};
}

QSize AIReportButton::minimumSizeHint() const { return {2 * padding + chevron + gap + 40, leastHeight}; }

void AIReportButton::paintEvent(QPaintEvent*) {
    const Palette& palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 7, 7);
    QColor fill = palette.bg;
    if (isDown()) fill = palette.bgSunken;
    painter.fillPath(shape, fill);
    if (underMouse() || hasFocus()) painter.strokePath(shape, QPen(palette.border, 1));

    const QRect box = textBox(rect());
    const QStringList shown = lines(box.width());
    const QFontMetrics metrics(font());
    const int height = int(shown.size()) * metrics.lineSpacing();
    // Centres the block: two lines of 17 in a height of 46 start at 6.
    int top = box.top() + (box.height() - height) / 2;
    painter.setFont(font());
    painter.setPen(palette.ink);
    for (const QString& line : shown) {
        painter.drawText(QRect(box.left(), top, box.width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        top += metrics.lineSpacing();
    }
    // The local height is that of the text block, so the chevron's box asks the widget for its
    // own.
    icons::draw(painter, QRectF(rect().right() - padding - chevron, 0, chevron, this->height()), QStringLiteral("chevron.right"),
                palette.muted, chevron);
}
