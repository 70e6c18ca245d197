/*
 * Paints an act's row by hand: a chevron, the label in capitals and the count at the far end.
 * set() stores the content and asks for new geometry and a repaint, and hover only switches the
 * ink. The colors are read from the palette on each paint, so a theme change needs no more than an
 * update.
 */
#include "chapters/ActHeader.h"

#include <QPainter>
#include <QStyle>

#include "chapters/ChapterStyle.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

ActHeader::ActHeader(const quenbar::ActGroup& group, bool collapsed, QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    set(group, collapsed);
    followTheme(this, [this] { update(); });
}

void ActHeader::set(const quenbar::ActGroup& group, bool collapsed) {
    act_ = group.act;
    label_ = QString::fromStdString(group.label);
    count_ = QString::fromStdString(group.countLabel);
    collapsed_ = collapsed;
    setAccessibleName(label_);
    setAccessibleDescription(count_);
    updateGeometry();
    update();
}

QSize ActHeader::sizeHint() const {
    // Measured with the same font as the label in paintEvent(); change both together or the text
    // may no longer fit the fixed height.
    return {200, QFontMetrics(trackedFont(11, QFont::DemiBold, 0.4)).height() + 10};
}

void ActHeader::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    const QColor ink = hovering_ ? colors.ink : colors.muted;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect content = rect().adjusted(6, 6, -6, -4);
    // The chevron leads the row and points down while the group is open; right to left it is
    // drawn mirrored, so it turns the other way to point down.
    const bool mirrored = isRightToLeft();
    const QPixmap chevron = icons::pixmap(QStringLiteral("chevron.right"), ink, 13, devicePixelRatioF());
    painter.save();
    // The origin moves to the chevron's center, so the rotation turns it in place; the 13 px
    // picture is then drawn from -6.5. The + 1 is there because QRect::right() lies one short of
    // the true edge.
    painter.translate(mirrored ? content.right() + 1 - 5.5 : content.left() + 5.5, content.center().y() + 0.5);
    if (!collapsed_) painter.rotate(mirrored ? -90 : 90);
    painter.drawPixmap(QPointF(-6.5, -6.5), chevron);
    painter.restore();

    const QFont heading = trackedFont(11, QFont::DemiBold, 0.4);
    painter.setPen(ink);
    painter.setFont(Type::footnote());
    // Measured after the painter has its footnote font, as this width decides where the label must
    // end.
    const int countWidth = QFontMetrics(painter.font()).horizontalAdvance(count_);
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignRight, count_);
    painter.setFont(heading);
    // Keeps 17 px free for the chevron and 4 px before the count, then mirrors the rectangle for
    // right-to-left layouts.
    const QRect labelRect =
        QStyle::visualRect(layoutDirection(), content, content.adjusted(11 + 6, 0, -countWidth - 4, 0));
    painter.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(heading).elidedText(label_.toUpper(), Qt::ElideRight, labelRect.width()));
}

void ActHeader::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActHeader::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
