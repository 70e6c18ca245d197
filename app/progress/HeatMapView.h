#pragma once
// The calendar heat map of the statistics: one cell a day in week columns that begin
// on Sunday, Sunday in the top row, tinted by the day's share of the busiest day.

#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class HeatMapView : public QWidget {
    Q_OBJECT
public:
    explicit HeatMapView(std::vector<quenbar::HeatCell> cells, QWidget* parent = nullptr);

    const std::vector<quenbar::HeatCell>& cells() const { return cells_; }
    // The cell under a point, or -1.
    int cellAt(QPointF point) const;
    QRectF cellRect(const quenbar::HeatCell& cell) const;
    // The tint's strength: a day without words is still faintly there.
    static double opacity(double intensity);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<quenbar::HeatCell> cells_;
    uint32_t weeks_ = 1;
};
