/*
 * Colours a chart view from the current palette through a theme callback, and sets up its digits
 * and hover tooltips. The three public functions are independent of each other and take a chart
 * that already exists.
 */
#include "progress/BarChartLook.h"

#include <QLocale>
#include <QToolTip>
#include <QtCharts/QBarSeries>

#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

void restyle(QChartView& view) {
    const Palette& colors = currentPalette();
    view.chart()->setBackgroundBrush(Qt::transparent);
    view.setBackgroundBrush(Qt::transparent);
    view.setStyleSheet(QStringLiteral("background: transparent;"));
    for (auto* series : view.chart()->series())
        for (auto* set : static_cast<QBarSeries*>(series)->barSets()) {
            set->setColor(colors.accent);
            set->setBorderColor(colors.accent);
        }
    for (auto* axis : view.chart()->axes()) {
        // Smaller than any text role: a short chart's axis must still fit all 24 hours.
        axis->setLabelsFont(Font::system(9));
        axis->setLabelsColor(colors.muted);
        axis->setGridLineColor(colors.border);
        axis->setLinePenColor(colors.border);
    }
}

}  // namespace

void followBarChartTheme(QChartView& view) {
    followTheme(&view, [&view] { restyle(view); });
}

void localizeChartNumbers(QChart& chart) {
    chart.setLocale(QLocale());
    // The locale alone does not reach the axis labels; this switch makes the chart use it for
    // them.
    chart.setLocalizeNumbers(true);
}

void showBarTooltips(QChartView& view, QBarSet& set, std::function<QString(int)> tooltipAt) {
    // The view is the connection's context, so the link ends with the view that the lambda refers
    // to.
    QObject::connect(&set, &QBarSet::hovered, &view, [&view, tooltipAt = std::move(tooltipAt)](bool on, int index) {
        if (on) QToolTip::showText(QCursor::pos(), tooltipAt(index), &view);
        else QToolTip::hideText();
    });
}
