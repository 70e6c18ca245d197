/*
 * Paints one selectable row from its own state: setSelected() and the pointer handlers each set a
 * flag and ask for a repaint, and paintEvent() derives fill, border and font from those flags and
 * the current palette.
 */
#include "settings/SettingsRow.h"

#include <QPainter>
#include <QPainterPath>

#include "text/UiText.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

SettingsRow::SettingsRow(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    followTheme(this, [this] { update(); });
}

void SettingsRow::setSelected(bool selected) {
    selected_ = selected;
    setAccessibleDescription(selected ? uiText("selected") : QString());
    update();
}

// Measured in the strong font even while unselected, so selecting the row cannot make it outgrow
// its hint; the extra 20 matches the 10 pixels paintEvent() insets on each side.
QSize SettingsRow::sizeHint() const {
    const QFontMetrics metrics(Type::bodyStrong());
    return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 14};
}

void SettingsRow::paintEvent(QPaintEvent*) {
    const Palette& colours = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in, so the one-pixel border lies wholly inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    if (selected_) {
        painter.fillPath(shape, colours.surface);
        painter.setPen(QPen(colours.border, 1));
        painter.drawPath(shape);
    } else if (hovering_) {
        painter.fillPath(shape, colours.bg);
    }
    painter.setPen(colours.ink);
    painter.setFont(selected_ ? Type::bodyStrong() : Type::body());
    painter.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void SettingsRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
