/*
 * Plots each hour's fraction on a fixed scale from 0 to 1. The bars are stored in the order given
 * and placed through slotOf, which the plan, the hover text and the accessible items share, so a
 * mirrored chart still reads the right hour. The direction is taken once, when the widget is
 * built.
 */
#include "progress/HourBarChart.h"

#include <QLocale>

#include "progress/BarChartElements.h"
#include "progress/BarChartPlot.h"
#include "text/UiText.h"

namespace {

painted_items::Items hourBars(HourBarChart* chart) {
    return barItems(
        chart, chart->plot(), static_cast<int>(chart->hours().size()),
        [chart](int index) { return chart->slotOf(index); }, [chart](int index) { return chart->tooltipAt(index); },
        [chart](int index) {
            const quenbar::HourBar& hour = chart->hours()[static_cast<size_t>(index)];
            return QStringLiteral("%1 %2, %3 %4")
                .arg(uiText("Hour"), QLocale().toString(hour.hour), uiText("Relative productivity"),
                     QLocale().toString(hour.fraction));
        });
}

}  // namespace

HourBarChart::HourBarChart(std::vector<quenbar::HourBar> hours, QWidget* parent)
    : QWidget(parent), hours_(std::move(hours)), mirrored_(isRightToLeft()) {
    setObjectName(QStringLiteral("hour-bar-chart"));
    setFixedHeight(100);
    BarChartPlan plan{.name = uiText("Relative productivity"),
                      .range = std::pair(0.0, 1.0),
                      .valueAxisAtRight = mirrored_,
                      .locale = QLocale(),
                      .tooltipAt = [this](int slot) { return tooltipAt(slotOf(slot)); }};
    // Filled from the left: with 24 hours mirrored, slot 0 takes hours_[23] and slot 23 takes
    // hours_[0].
    for (int slot = 0; slot < static_cast<int>(hours_.size()); ++slot) {
        const quenbar::HourBar& hour = hours_[static_cast<size_t>(slotOf(slot))];
        plan.values.push_back(hour.fraction);
        plan.categories << QLocale().toString(hour.hour);
    }
    plot_ = plotBarChart(*this, std::move(plan));
    painted_items::install<HourBarChart, hourBars>();
}

// Takes an item index, so callers holding a slot convert it first; out of range gives an empty
// text.
QString HourBarChart::tooltipAt(int index) const {
    if (index < 0 || index >= static_cast<int>(hours_.size())) return {};
    return QString::fromStdString(hours_[static_cast<size_t>(index)].tooltip);
}
