#pragma once
// Relative productivity by hour of day, 24 bars from midnight at the leading edge; hovering a bar shows
// its hour's text from the core.

#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class HourBarChart : public QWidget {
    Q_OBJECT
public:
    explicit HourBarChart(std::vector<quenbar::HourBar> hours, QWidget* parent = nullptr);

    const std::vector<quenbar::HourBar>& hours() const { return hours_; }
    QString tooltipAt(int index) const;

    // The plotted slot of an item and the item in a slot: right to left the first stands at the right.
    int slotOf(int index) const { return mirrored_ ? static_cast<int>(hours_.size()) - 1 - index : index; }
    // The charts module's view of the bars; nullptr when the module could not be loaded.
    QWidget* plot() const { return plot_; }

private:
    std::vector<quenbar::HourBar> hours_;
    bool mirrored_ = false;
    QWidget* plot_ = nullptr;
};
