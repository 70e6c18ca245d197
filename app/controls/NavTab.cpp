/*
 * Paints a tab by hand from the palette, with the button's checked state as the selection that
 * font, colours and accessibility all read. A click only emits clicked(), since nextCheckState
 * does nothing; the tab looks selected once its owner calls setSelected. Hover is tracked
 * separately and affects nothing but the painting.
 */
#include "controls/NavTab.h"

#include <QPainter>
#include <QPainterPath>

#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

constexpr int sideInset = 10;

}  // namespace

NavTab::NavTab(const QString& label, bool selected, qreal fontSize, qreal vertical, qreal radius, bool mutedWhenIdle,
               QWidget* parent)
    : QAbstractButton(parent), fontSize_(fontSize), vertical_(vertical), radius_(radius), mutedWhenIdle_(mutedWhenIdle) {
    setText(label);
    setAccessibleName(label);
    // Checked stands for the selected trait, so assistive tools announce the current tab.
    setCheckable(true);
    setChecked(selected);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this, [this] { update(); });
}

void NavTab::setSelected(bool selected) {
    if (selected == isChecked()) return;
    setChecked(selected);
    // The selected label is set in a heavier weight, which can change its width, so the layout has
    // to ask for the size again.
    updateGeometry();
    update();
}

QFont NavTab::labelFont() const {
    return Font::system(qRound(fontSize_), isChecked() ? QFont::DemiBold : QFont::Normal);
}

QSize NavTab::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    // A label 40 wide gives a tab 60 wide; a vertical inset of 4.5 adds 9 to the text height.
    return {metrics.horizontalAdvance(text()) + 2 * sideInset, metrics.height() + qRound(2 * vertical_)};
}

void NavTab::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    const bool selected = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    // Selection wins over hover, so a selected tab does not change its fill under the pointer.
    if (selected)
        painter.fillPath(shape, colors.surface);
    else if (hovering_)
        painter.fillPath(shape, colors.bgSunken);
    if (selected) {
        QPainterPath outline;
        // Half a pixel in, the one-pixel line covers the outermost pixels exactly; the radius
        // shrinks by as much to stay concentric.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
        painter.strokePath(outline, QPen(colors.border, 1));
    }
    // A focus ring only once the keyboard has moved focus, as the platform does.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QPainterPath ring;
        // The ring is two pixels wide, so an inset of one keeps all of it inside the widget.
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_ - 1, radius_ - 1);
        painter.strokePath(ring, QPen(colors.accent, 2));
    }
    // An idle tab is dimmed only when it was created with mutedWhenIdle.
    const bool lit = selected || hovering_ || !mutedWhenIdle_;
    painter.setFont(labelFont());
    painter.setPen(lit ? colors.ink : colors.muted);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void NavTab::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavTab::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
