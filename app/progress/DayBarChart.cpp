/*
 * Holds the days in the order given and plots them by slot, a position counted from the left.
 * slotOf turns an item into its slot and back, and the plan, the hover text and the accessible
 * items share it, so all three agree on which bar is which day. The layout direction is read once,
 * at construction.
 */
#include "progress/DayBarChart.h"

#include <QLocale>

#include "progress/BarChartElements.h"
#include "progress/BarChartPlot.h"
#include "text/UiText.h"

namespace {

painted_items::Items dayBars(DayBarChart* chart) {
    return barItems(
        chart, chart->plot(), static_cast<int>(chart->days().size()), [chart](int index) { return chart->slotOf(index); },
        [chart](int index) { return chart->tooltipAt(index); },
        [chart](int index) {
            const quenbar::DayBar& day = chart->days()[static_cast<size_t>(index)];
            return QStringLiteral("%1 %2, %3 %4")
                .arg(uiText("Date"), QString::fromStdString(day.date), uiText("Words"),
                     QLocale().toString(static_cast<qulonglong>(day.words)));
        });
}

}  // namespace

DayBarChart::DayBarChart(std::vector<quenbar::DayBar> days, int height, QWidget* parent)
    : QWidget(parent), days_(std::move(days)), mirrored_(isRightToLeft()) {
    setObjectName(QStringLiteral("day-bar-chart"));
    setFixedHeight(height);
    BarChartPlan plan{.name = uiText("Words"),
                      .categoriesShown = false,
                      .labelFormat = QStringLiteral("%.0f"),
                      .valueAxisAtRight = mirrored_,
                      .locale = QLocale(),
                      .tooltipAt = [this](int slot) { return tooltipAt(slotOf(slot)); }};
    // Values and categories are filled in slot order. With 7 days mirrored, slot 0 takes days_[6]
    // and slot 6 takes days_[0]; unmirrored, slot and index are equal.
    for (int slot = 0; slot < static_cast<int>(days_.size()); ++slot) {
        const quenbar::DayBar& day = days_[static_cast<size_t>(slotOf(slot))];
        plan.values.push_back(static_cast<double>(day.words));
        plan.categories << QString::fromStdString(day.date);
    }
    plot_ = plotBarChart(*this, std::move(plan));
    painted_items::install<DayBarChart, dayBars>();
}

// Takes an item index, not a slot; an index outside the list gives an empty text.
QString DayBarChart::tooltipAt(int index) const {
    if (index < 0 || index >= static_cast<int>(days_.size())) return {};
    return QString::fromStdString(days_[static_cast<size_t>(index)].tooltip);
}
