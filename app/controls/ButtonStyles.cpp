/*
 * Maps a button's kind, its state and the current palette to a plain description of its look, then
 * measures and paints from that description. currentLook() gathers the state afresh at each call,
 * so the size hint and the painting follow the same rules and a theme change is answered with a
 * repaint. In all three looks a disabled button ignores hover, press and focus.
 */
#include "controls/ButtonStyles.h"

#include <QPainter>
#include <QPainterPath>

#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

// A share of 0 gives `from` and 1 gives `to`: a channel going from 0.2 to 1.0 at 0.15 becomes
// 0.32. Alpha is not blended, so the result is opaque.
QColor mixed(const QColor& from, const QColor& to, double share) {
    auto blend = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(blend(from.redF(), to.redF()), blend(from.greenF(), to.greenF()),
                            blend(from.blueF(), to.blueF()));
}

// A disabled button keeps its shape and colours, faded so it no longer reads as live.
constexpr qreal disabledOpacity = 0.4;

}  // namespace

ButtonLook PrimaryButtonStyle::look(const Palette& palette, ButtonState state) {
    const bool live = state.enabled;
    // A pressed button is usually hovered as well, so the hover mix is left out while it is down
    // and the press shows as a slightly translucent accent.
    QColor fill = live && state.hovered && !state.pressed ? mixed(palette.accent, palette.ink, 0.15) : palette.accent;
    if (live && state.pressed) fill.setAlphaF(0.85);
    // The values are matched to ButtonLook's fields by position, here and in the other two looks,
    // so a field added or moved there must be followed in all three lists.
    return {Type::bodyStrong(),
            palette.accentInk,
            fill,
            QColor(),
            0,
            QMargins(14, 8, 14, 8),
            8,
            live ? 1 : disabledOpacity,
            live && state.focused ? palette.accentInk : QColor()};
}

ButtonLook SecondaryButtonStyle::look(const Palette& palette, ButtonState state) {
    const bool live = state.enabled;
    // Pressed is tested before hovered, since both tend to hold at once; hovering goes 60 percent
    // of the way to the pressed ground.
    const QColor fill = live && state.pressed   ? palette.bgSunken
                        : live && state.hovered ? mixed(palette.surface, palette.bgSunken, 0.6)
                                                : palette.surface;
    return {Font::system(13, QFont::Medium),
            palette.ink,
            fill,
            live && (state.hovered || state.pressed) ? palette.muted : palette.borderStrong,
            1,
            QMargins(14, 8, 14, 8),
            8,
            live ? 1 : disabledOpacity,
            live && state.focused ? palette.accent : QColor()};
}

ButtonLook QuietButtonStyle::look(const Palette& palette, ButtonState state) {
    const bool lit = state.hovered && state.enabled;
    // Pressing fades the button as a whole and leaves its hover colours in place.
    const qreal opacity = !state.enabled ? 0.4 : state.pressed ? 0.7 : 1.0;
    return {Font::system(13, QFont::Medium),
            lit ? palette.ink : palette.ink2,
            lit ? palette.bgSunken : QColor(),
            QColor(),
            0,
            QMargins(8, 5, 8, 5),
            6,
            opacity,
            state.enabled && state.focused ? palette.accent : QColor()};
}

StyledButton::StyledButton(ButtonKind kind, const QString& text, QWidget* parent)
    : QAbstractButton(parent), kind_(kind) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    followTheme(this, [this] { update(); });
}

ButtonLook StyledButton::currentLook() const {
    // Qt sets this attribute on the window when focus is moved by keyboard, so a button focused by
    // a click gets no ring.
    const bool keyboardFocus = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    const ButtonState state{isDown(), hovering_, isEnabled(), keyboardFocus};
    const Palette& palette = currentPalette();
    switch (kind_) {
        case ButtonKind::primary: return PrimaryButtonStyle::look(palette, state);
        case ButtonKind::secondary: return SecondaryButtonStyle::look(palette, state);
        case ButtonKind::quiet: return QuietButtonStyle::look(palette, state);
    }
    // Satisfies the return type for a value outside the three kinds.
    return QuietButtonStyle::look(palette, state);
}

QSize StyledButton::sizeHint() const {
    const ButtonLook look = currentLook();
    const QFontMetrics metrics(look.font);
    QSize content(metrics.horizontalAdvance(text()), metrics.height());
    // The 6 is the gap between icon and label, left out for an icon alone. A 16 pixel icon and a
    // 40 pixel label need 62, or 90 with the primary look's side padding of 14 each.
    if (!icon().isNull()) content.rwidth() += iconSize().width() + (text().isEmpty() ? 0 : 6);
    return content.grownBy(look.padding);
}

void paintButtonFrame(QPainter& painter, const QRect& area, const ButtonLook& look) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    // A stroke is centred on its path, so moving in by half its width keeps it inside the area: an
    // outline of 1 moves in by 0.5.
    const qreal inset = look.outlineWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(area).adjusted(inset, inset, -inset, -inset), look.cornerRadius, look.cornerRadius);
    if (look.fill.isValid()) painter.fillPath(path, look.fill);
    if (look.outline.isValid() && look.outlineWidth > 0) painter.strokePath(path, QPen(look.outline, look.outlineWidth));
    if (look.focusRing.isValid()) {
        // Inside the edge: the button has no room around it to draw in.
        QPainterPath ring;
        // The radius shrinks along with the rectangle, from 8 to 6.5, so the ring's corners stay
        // close to the outer curve.
        ring.addRoundedRect(QRectF(area).adjusted(2, 2, -2, -2), look.cornerRadius - 1.5, look.cornerRadius - 1.5);
        painter.strokePath(ring, QPen(look.focusRing, 1.5));
    }
}

void StyledButton::paintEvent(QPaintEvent*) {
    const ButtonLook look = currentLook();
    QPainter painter(this);
    paintButtonFrame(painter, rect(), look);

    QRect content = rect().marginsRemoved(look.padding);
    if (!icon().isNull()) {
        const QSize size = iconSize();
        const int textWidth = text().isEmpty() ? 0 : QFontMetrics(look.font).horizontalAdvance(text()) + 6;
        // Icon, gap and label are centred as one group: in a content width of 100, a 16 pixel icon
        // and a 40 pixel label with its gap leave 38, so the icon starts 19 in.
        const int left = content.left() + (content.width() - size.width() - textWidth) / 2;
        QRect iconRect(left, content.center().y() - size.height() / 2 + 1, size.width(), size.height());
        // The symbol leads the label: on the right, right to left.
        const bool rtl = isRightToLeft();
        // The same margin, measured from the right edge.
        if (rtl) iconRect.moveRight(content.right() - (content.width() - size.width() - textWidth) / 2);
        icon().paint(&painter, iconRect);
        // A QRect's left and right are its own outermost pixels, so a step of 7 from either leaves
        // the 6 free pixels counted in textWidth.
        if (rtl)
            content.setRight(iconRect.left() - 7);
        else
            content.setLeft(iconRect.right() + 7);
        if (text().isEmpty()) return;
        painter.setFont(look.font);
        painter.setPen(look.label);
        painter.drawText(content, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
        return;
    }
    painter.setFont(look.font);
    painter.setPen(look.label);
    painter.drawText(content, Qt::AlignCenter, text());
}

void StyledButton::enterEvent(QEnterEvent* event) {
    // Kept as a flag because currentLook() is also asked outside hover events.
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StyledButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
