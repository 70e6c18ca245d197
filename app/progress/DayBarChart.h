#pragma once
// A bar chart of daily words, one bar a day, oldest at the leading edge; hovering a bar shows its
// day's text from the core.

#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class DayBarChart : public QWidget {
    Q_OBJECT
public:
    DayBarChart(std::vector<quenbar::DayBar> days, int height, QWidget* parent = nullptr);

    const std::vector<quenbar::DayBar>& days() const { return days_; }
    // The text a hover over bar `index` shows.
    QString tooltipAt(int index) const;

    // The plotted slot of an item and the item in a slot: right to left the first stands at the right.
    int slotOf(int index) const { return mirrored_ ? static_cast<int>(days_.size()) - 1 - index : index; }
    // The charts module's view of the bars; nullptr when the module could not be loaded.
    QWidget* plot() const { return plot_; }

private:
    std::vector<quenbar::DayBar> days_;
    bool mirrored_ = false;
    QWidget* plot_ = nullptr;
};
