#include "progress/BarChartElements.h"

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

// Chart coordinates -> scene -> the viewport's pixels -> the view's own.
QRect barRect(QChartView& view, int index) {
    QBarSeries* series = barSeries(view);
    const double half = series->barWidth() / 2;
    const double value = barSet(view)->at(index);
    QChart* chart = view.chart();
    const QPointF top = chart->mapToScene(chart->mapToPosition(QPointF(index - half, value), series));
    const QPointF bottom = chart->mapToScene(chart->mapToPosition(QPointF(index + half, 0), series));
    return view.mapFromScene(QRectF(top, bottom).normalized()).boundingRect().translated(view.viewport()->pos());
}

}  // namespace

painted_items::Items barItems(QChartView* view, std::function<int(int)> slotOf, std::function<QString(int)> name,
                              std::function<QString(int)> value) {
    const auto count = [view] {
        const QBarSet* set = barSet(*view);
        return set ? set->count() : 0;
    };
    return {QAccessible::Graphic,
            count,
            std::move(name),
            std::move(value),
            [view, slotOf](int i) { return barRect(*view, slotOf(i)); },
            [view, count, slotOf](QPoint point) {
                for (int slot = 0; slot < count(); ++slot)
                    if (barRect(*view, slot).contains(point)) return slotOf(slot);
                return -1;
            },
            {}};
}
