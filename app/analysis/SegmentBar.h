#pragma once
// A bar row's stacked shares: one rectangle per segment, as wide as the bar times its
// fraction (unclamped, so shares that add up past 1 run past the end), 12 points high.

#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class SegmentBar : public QWidget {
    Q_OBJECT
public:
    explicit SegmentBar(std::vector<quenbar::BarSegment> segments, QWidget* parent = nullptr);

    // The segment under a point, or -1.
    int segmentAt(const QPoint& point) const;
    QSize sizeHint() const override { return {200, 12}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF segmentRect(std::size_t index) const;

    std::vector<quenbar::BarSegment> segments_;
};
