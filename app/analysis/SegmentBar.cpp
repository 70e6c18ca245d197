/*
 * Paints a row of coloured shares and shows the tooltip of the one under the mouse. Painting and
 * hit testing both take their geometry from segmentRect, so they agree in either reading
 * direction.
 */
#include "analysis/SegmentBar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "analysis/ToneColor.h"
#include "theme/ThemeObserver.h"

SegmentBar::SegmentBar(std::vector<quenbar::BarSegment> segments, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)) {
    setFixedHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QStringList tips;
    for (const auto& segment : segments_) tips << QString::fromStdString(segment.tooltip);
    setAccessibleName(tips.join(QStringLiteral(" · ")));
    followTheme(this, [this] { update(); });
}

// The index must be valid. At width 200 with fractions 0.25 and 0.5, the second segment starts at
// 50 and is 100 long; the first covers 0 to 50, or 150 to 200 from right to left.
QRectF SegmentBar::segmentRect(std::size_t index) const {
    qreal start = 0;
    for (std::size_t i = 0; i < index; ++i) start += width() * segments_[i].fraction;
    const qreal length = width() * segments_[index].fraction;
    // The segments follow the reading direction, from the leading edge.
    const qreal left = isRightToLeft() ? width() - start - length : start;
    return {left, 0, length, qreal(height())};
}

int SegmentBar::segmentAt(const QPoint& point) const {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const QRectF box = segmentRect(i);
        // The right edge is excluded, so a shared edge belongs to one segment and a segment of
        // zero width is not hit.
        if (point.x() >= box.left() && point.x() < box.right()) return int(i);
    }
    return -1;
}

bool SegmentBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = segmentAt(help->pos());
        if (index < 0) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), QString::fromStdString(segments_[index].tooltip), this);
        return true;
    }
    return QWidget::event(event);
}

void SegmentBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (std::size_t i = 0; i < segments_.size(); ++i) painter.fillRect(segmentRect(i), toneColor(segments_[i].tone));
}
