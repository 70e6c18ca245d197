/*
 * Finds where one bar is drawn by asking the chart for two opposite corners in axis values and
 * mapping both back to the view.
 */
#include "charts_module/BarChartElements.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>

namespace {

QBarSeries* barSeries(const QChartView& view) {
    if (!view.chart() || view.chart()->series().isEmpty()) return nullptr;
    return qobject_cast<QBarSeries*>(view.chart()->series().first());
}

QBarSet* barSet(const QChartView& view) {
    QBarSeries* series = barSeries(view);
    return series && !series->barSets().isEmpty() ? series->barSets().first() : nullptr;
}

}  // namespace

// Chart coordinates -> scene -> the viewport's pixels -> the view's own.
QRect barRect(QChartView& view, int slot) {
    QBarSeries* series = barSeries(view);
    QBarSet* set = barSet(view);
    if (!set || slot < 0 || slot >= set->count()) return {};
    // A category's centre lies on its whole number, so with a bar width of 0.8 slot 2 runs from
    // 1.6 to 2.4.
    const double half = series->barWidth() / 2;
    const double value = set->at(slot);
    QChart* chart = view.chart();
    const QPointF top = chart->mapToScene(chart->mapToPosition(QPointF(slot - half, value), series));
    const QPointF bottom = chart->mapToScene(chart->mapToPosition(QPointF(slot + half, 0), series));
    // A negative value puts the first corner below the second; normalized() keeps the height
    // positive.
    return view.mapFromScene(QRectF(top, bottom).normalized()).boundingRect().translated(view.viewport()->pos());
}
