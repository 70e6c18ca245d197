/*
 * Adapts the widget-based BarCharts interface to the chart functions: restyle() and barRect() cast
 * the widget back to a QChartView, and another kind of widget is left alone or gives an empty
 * rectangle.
 */
#include "charts_module/BarCharts.h"

#include "charts_module/BarChartElements.h"
#include "charts_module/BarChartLook.h"
#include "charts_module/BarChartPlot.h"

namespace {

class QtBarCharts final : public BarCharts {
public:
    QWidget* make(const BarChartPlan& plan, QWidget* parent) override { return plotBarChart(plan, parent); }
    void restyle(QWidget* chart, const BarChartLook& look) override {
        if (auto* view = qobject_cast<QChartView*>(chart)) restyleBarChart(*view, look);
    }
    QRect barRect(QWidget* chart, int slot) override {
        auto* view = qobject_cast<QChartView*>(chart);
        // The leading :: reaches the free function instead of this method.
        return view ? ::barRect(*view, slot) : QRect();
    }
};

}  // namespace

extern "C" BarCharts* quenbar_charts_bar_charts() {
    static QtBarCharts charts;
    return &charts;
}
