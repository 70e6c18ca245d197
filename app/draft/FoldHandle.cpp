/*
 * Draws a small capsule button with a chevron that flips with the folded state. The state comes
 * from outside: the constructor and setFolded set it, and nothing here changes it on a click, so
 * the owner must call setFolded after acting. Hover is tracked from the enter and leave events,
 * and every change only requests a repaint, in which paintEvent reads the state and the palette
 * afresh.
 */
#include "draft/FoldHandle.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

// The icon font's chevron at this size matches an 11-point semibold chevron.
constexpr int chevronPixels = 18;

// Half the shorter side as radius makes the ends full half circles: a 24 by 48 box gets a radius
// of 12.
QPainterPath capsule(const QRectF& box) {
    const qreal radius = std::min(box.width(), box.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

}  // namespace

FoldHandle::FoldHandle(bool folded, const QString& hideChapters, const QString& showChapters, QWidget* parent)
    : QAbstractButton(parent), folded_(folded), hideChapters_(hideChapters), showChapters_(showChapters) {
    setFixedSize(handleWidth, handleHeight);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The shadow falls outside the handle's own bounds, so the effect draws it.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.08));
    shadow->setBlurRadius(3);
    shadow->setOffset(0, 1);
    setGraphicsEffect(shadow);
    describe();
    followTheme(this, [this] { update(); });
}

void FoldHandle::setFolded(bool folded) {
    // An unchanged state costs neither a repaint nor a new tooltip.
    if (folded == folded_) return;
    folded_ = folded;
    describe();
    update();
}

void FoldHandle::describe() {
    // The text names what a click will do, not the present state, so a folded handle offers to
    // show the chapters.
    const QString& text = folded_ ? showChapters_ : hideChapters_;
    setToolTip(text);
    setAccessibleName(text);
}

void FoldHandle::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // The border is a full capsule with a second one, a pixel smaller on each side, filled over
    // it.
    painter.fillPath(capsule(box), colors.border);
    painter.fillPath(capsule(box.adjusted(1, 1, -1, -1)), hovering_ ? colors.bgSunken : colors.bg);
    // The ring appears only when focus got here by keyboard.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) painter.strokePath(capsule(box.adjusted(1, 1, -1, -1)), QPen(colors.accent, 2));
    QColor ink = colors.muted;
    if (hovering_)
        ink = colors.ink;
    else
        ink.setAlphaF(ink.alphaF() * 0.7);
    // Folded, the chevron turns about its centre to point right.
    painter.translate(box.center());
    if (folded_) painter.rotate(180);
    // The origin now lies at the handle's centre, so this square runs from -12 to 12 both ways and
    // the rotation keeps the chevron in place.
    icons::draw(painter, QRectF(-handleWidth / 2.0, -handleWidth / 2.0, handleWidth, handleWidth),
                            QStringLiteral("chevron.left"), ink, chevronPixels);
}

void FoldHandle::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FoldHandle::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
