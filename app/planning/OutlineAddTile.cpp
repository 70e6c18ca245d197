/*
 * Draws the add tile entirely by hand. QAbstractButton brings the clicks, keyboard use and text,
 * while paintEvent supplies the whole look from the current palette, so a theme change needs only
 * a repaint.
 */
#include "planning/OutlineAddTile.h"

#include <QPainter>
#include <QPainterPath>

#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int minimumTileHeight = 156;

}  // namespace

OutlineAddTile::OutlineAddTile(QWidget* parent) : QAbstractButton(parent) {
    setText(uiText("Add Scene"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(minimumTileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    followTheme(this, [this] { update(); });
}

QSize OutlineAddTile::sizeHint() const {
    return {240, minimumTileHeight};
}

void OutlineAddTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = currentPalette();
    QPainterPath outline;
    // Half a pixel of inset keeps the one-pixel stroke inside the widget instead of cut off at its
    // edge.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QPen dashed(palette.borderStrong, 1);
    dashed.setDashPattern({5, 4});
    painter.setPen(dashed);
    painter.drawPath(outline);

    const QFont label = Type::body();
    const int symbolSize = 20;
    const int gap = 8;
    const int labelHeight = QFontMetrics(label).height();
    // Centres plus, gap and label as one block: at height 156 with a 16-pixel label, (156 - 20 - 8
    // - 16) / 2 puts the plus at 56 and the label at 84.
    const int top = (height() - symbolSize - gap - labelHeight) / 2;
    icons::draw(painter, QRectF(0, top, width(), symbolSize), "plus", palette.muted, symbolSize);
    painter.setFont(label);
    painter.setPen(palette.muted);
    painter.drawText(QRect(0, top + symbolSize + gap, width(), labelHeight), Qt::AlignCenter, text());
}
