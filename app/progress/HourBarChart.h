#pragma once
// Relative productivity by hour of day, 24 bars from midnight; hovering a bar shows
// its hour's text from the core.

#include <vector>

#include <QtCharts/QChartView>

#include <quenbar/records.h>

class HourBarChart : public QChartView {
    Q_OBJECT
public:
    explicit HourBarChart(std::vector<quenbar::HourBar> hours, QWidget* parent = nullptr);

    const std::vector<quenbar::HourBar>& hours() const { return hours_; }
    QString tooltipAt(int index) const;

private:
    std::vector<quenbar::HourBar> hours_;
};
