/*
 * A text button whose title wraps and whose height follows its width. Measuring and painting both
 * take font and padding from the quiet button look, so they have to use the same look and the same
 * text flags for the title to fit. Hover is tracked by the enter and leave events and affects
 * painting alone.
 */
#include "draft/SectionRowButton.h"

#include <QPainter>
#include <QPainterPath>

#include "controls/ButtonStyles.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

// Shared by heightForWidth and paintEvent; if the two differed, lines could break in other places
// than were measured.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

ButtonLook lookOf(const SectionRowButton& button, bool hovering) {
    return QuietButtonStyle::look(currentPalette(), {button.isDown(), hovering, button.isEnabled()});
}

}  // namespace

SectionRowButton::SectionRowButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the layout to ask heightForWidth, without which a wrapped title would get the height
    // of a single line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTheme(this, [this] { update(); });
}

int SectionRowButton::heightForWidth(int width) const {
    // Measured as if not hovered, so the pointer cannot change the row's size.
    const ButtonLook look = lookOf(*this, false);
    // Padding can exceed a very small width; the text box then keeps one pixel instead of turning
    // negative.
    const int inner = std::max(1, width - look.padding.left() - look.padding.right());
    // The box is far taller than any title needs, so only the width limits the wrapping.
    const QRect text = QFontMetrics(look.font).boundingRect(QRect(0, 0, inner, 100000), textFlags, this->text());
    return text.height() + look.padding.top() + look.padding.bottom();
}

QSize SectionRowButton::sizeHint() const {
    const ButtonLook look = lookOf(*this, false);
    // The preferred width holds the whole title on one line.
    const QSize text = QFontMetrics(look.font).size(Qt::TextSingleLine, this->text());
    return text.grownBy(look.padding);
}

// Narrower than its title it wraps, so only one letter's width is needed.
QSize SectionRowButton::minimumSizeHint() const {
    const ButtonLook look = lookOf(*this, false);
    const QFontMetrics metrics(look.font);
    return QSize(metrics.averageCharWidth(), metrics.height()).grownBy(look.padding);
}

void SectionRowButton::paintEvent(QPaintEvent*) {
    const ButtonLook look = lookOf(*this, hovering_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    // A look without a fill has an invalid colour, and the background is left unpainted.
    if (look.fill.isValid()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), look.cornerRadius, look.cornerRadius);
        painter.fillPath(shape, look.fill);
    }
    painter.setFont(look.font);
    painter.setPen(look.label);
    painter.drawText(rect().marginsRemoved(look.padding), textFlags, text());
}

void SectionRowButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SectionRowButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
