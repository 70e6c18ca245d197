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

int SegmentBar::segmentAt(const QPoint& point) const {
    qreal left = 0;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const qreal right = left + width() * segments_[i].fraction;
        if (point.x() >= left && point.x() < right) return int(i);
        left = right;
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
    qreal left = 0;
    for (const auto& segment : segments_) {
        const qreal width = this->width() * segment.fraction;
        painter.fillRect(QRectF(left, 0, width, height()), toneColor(segment.tone));
        left += width;
    }
}
