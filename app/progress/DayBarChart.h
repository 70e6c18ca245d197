#pragma once
// A bar chart of daily words, one bar a day, oldest first; hovering a bar shows its
// day's text from the core.

#include <vector>

#include <QtCharts/QChartView>

#include <quenbar/records.h>

class DayBarChart : public QChartView {
    Q_OBJECT
public:
    DayBarChart(std::vector<quenbar::DayBar> days, int height, QWidget* parent = nullptr);

    const std::vector<quenbar::DayBar>& days() const { return days_; }
    // The text a hover over bar `index` shows.
    QString tooltipAt(int index) const;

private:
    std::vector<quenbar::DayBar> days_;
};
