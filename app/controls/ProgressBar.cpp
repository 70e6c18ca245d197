/*
 * Paints a bar as two capsules, the track first and the fill over it. The setters only store a
 * changed value and ask for a repaint; colours are kept as pointers to palette members and looked
 * up while painting, so a theme change needs no more than an update.
 */
#include "controls/ProgressBar.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "theme/ControlColors.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

void fillCapsule(QPainter& painter, const QRectF& box, const QColor& color) {
    // Half the shorter side: a box of 100 by 6 gets a radius of 3, and a fill only 2 wide gets 1.
    const qreal radius = std::min(box.width(), box.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, color);
}

}  // namespace

ProgressBar::ProgressBar(double fraction, Role fill, Role track, int height, QWidget* parent)
    : QWidget(parent), fraction_(fraction), fill_(fill), track_(track) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this, [this] { update(); });
}

void ProgressBar::setFraction(double fraction) {
    if (fraction == fraction_) return;
    fraction_ = fraction;
    update();
}

void ProgressBar::setFill(Role fill) {
    if (fill == fill_) return;
    fill_ = fill;
    update();
}

qreal ProgressBar::fillWidth(double fraction, qreal width) {
    // Written so that a fraction that is not a number draws no fill.
    if (!(fraction > 0)) return 0;
    // A quarter of 200 pixels is 50, and a fraction of 1.5 still gives 200.
    return width * std::min(fraction, 1.0);
}

void ProgressBar::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // With no application theme, increased contrast counts as off.
    fillCapsule(painter, box, trackColour(colors, colors.*track_, Theme::app() && Theme::app()->increasedContrast()));
    // A fill 50 wide in a bar of 200 starts at 0, or at 150 when the direction is right to left.
    const qreal filled = fillWidth(fraction_, box.width());
    // The fill grows from the leading edge.
    const qreal left = isRightToLeft() ? box.right() - filled : box.left();
    if (filled > 0) fillCapsule(painter, QRectF(left, box.top(), filled, box.height()), colors.*fill_);
}
