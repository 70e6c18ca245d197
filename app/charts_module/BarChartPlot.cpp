#include "charts_module/BarChartPlot.h"

#include <QCursor>
#include <QGraphicsLayout>
#include <QToolTip>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QValueAxis>

QChartView* plotBarChart(const BarChartPlan& plan, QWidget* parent) {
    auto* view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    auto* set = new QBarSet(plan.name);
    for (double value : plan.values) *set << value;
    auto* series = new QBarSeries();
    series->append(set);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis();
    x->append(plan.categories);
    x->setVisible(plan.categoriesShown);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis();
    if (!plan.labelFormat.isEmpty()) y->setLabelFormat(plan.labelFormat);
    if (plan.range) {
        y->setRange(plan.range->first, plan.range->second);
        y->setTickCount(plan.ticks);
    }
    chart->addAxis(y, plan.valueAxisAtRight ? Qt::AlignRight : Qt::AlignLeft);
    chart->setLocale(plan.locale);
    chart->setLocalizeNumbers(true);
    series->attachAxis(y);
    if (!plan.range) {
        // Only once attached does the axis know the bars it rounds around.
        y->setTickCount(plan.ticks);
        y->applyNiceNumbers();
    }
    // The chart takes the view's size when set: as large as the parent already, the bars have
    // their places before the parent's layout first runs.
    if (parent) view->resize(parent->size());
    view->setChart(chart);
    QObject::connect(set, &QBarSet::hovered, view, [view, tooltipAt = plan.tooltipAt](bool on, int slot) {
        if (on && tooltipAt) QToolTip::showText(QCursor::pos(), tooltipAt(slot), view);
        else QToolTip::hideText();
    });
    return view;
}
