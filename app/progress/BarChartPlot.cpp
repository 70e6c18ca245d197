/*
 * Gets the bar chart object from the charts module and lets it build, restyle and measure plots.
 * When the module is absent, a muted label fills the chart's place and the caller gets nullptr, so
 * callers must check the result.
 */
#include "progress/BarChartPlot.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/AppModule.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

BarCharts* barCharts() {
    using Entry = BarCharts* (*)();
    // Looked up again on each call; a missing library or entry gives nullptr.
    const auto entry = app_module::entryAs<Entry>("charts", "quenbar_charts_bar_charts");
    return entry ? entry() : nullptr;
}

BarChartLook currentLook() {
    const Palette& colors = currentPalette();
    // Smaller than any text role: a short chart's axis must still fit all 24 hours.
    return {colors.accent, colors.muted, colors.border, Font::system(9)};
}

}  // namespace

QWidget* plotBarChart(QWidget& chart, BarChartPlan plan) {
    auto* fill = new QVBoxLayout(&chart);
    fill->setContentsMargins(0, 0, 0, 0);
    BarCharts* charts = barCharts();
    if (!charts) {
        auto* missing = new QLabel(app_module::unavailableText(), &chart);
        missing->setFont(Type::body());
        missing->setWordWrap(true);
        fill->addWidget(missing);
        followTheme(missing, [missing] { setTextColor(missing, currentPalette().muted); });
        return nullptr;
    }
    QWidget* plot = charts->make(plan, &chart);
    fill->addWidget(plot);
    // Takes the plot's horizontal policy but keeps the chart's own vertical one, so a height rule
    // set by the owner stands.
    chart.setSizePolicy(plot->sizePolicy().horizontalPolicy(), chart.sizePolicy().verticalPolicy());
    followTheme(plot, [charts, plot] { charts->restyle(plot, currentLook()); });
    return plot;
}

QRect plottedBar(QWidget& chart, QWidget& plot, int slot) {
    BarCharts* charts = barCharts();
    // The module answers in the plot's coordinates, so the plot's origin is added: a bar at x 20
    // in a plot that starts at x 5 comes out at 25.
    return charts ? charts->barRect(&plot, slot).translated(plot.mapTo(&chart, QPoint(0, 0))) : QRect();
}
