/*
 * Recolours an existing chart view in place: it clears the grounds, then gives the bar sets and
 * axes the look's colours and font.
 */
#include "charts_module/BarChartLook.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>

void restyleBarChart(QChartView& view, const BarChartLook& look) {
    view.chart()->setBackgroundBrush(Qt::transparent);
    view.setBackgroundBrush(Qt::transparent);
    view.setStyleSheet(QStringLiteral("background: transparent;"));
    // The cast below is unchecked, so the chart may hold no series but QBarSeries.
    for (auto* series : view.chart()->series())
        for (auto* set : static_cast<QBarSeries*>(series)->barSets()) {
            set->setColor(look.bars);
            set->setBorderColor(look.bars);
        }
    for (auto* axis : view.chart()->axes()) {
        axis->setLabelsFont(look.labelsFont);
        axis->setLabelsColor(look.labels);
        axis->setGridLineColor(look.lines);
        axis->setLinePenColor(look.lines);
    }
}
