#include "progress/BarChartLook.h"

#include <QLocale>
#include <QToolTip>
#include <QtCharts/QBarSeries>

#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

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
        // Small labels, so a short chart still has room for its numbers.
        axis->setLabelsFont(Type::footnote());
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
    chart.setLocalizeNumbers(true);
}

void showBarTooltips(QChartView& view, QBarSet& set, std::function<QString(int)> tooltipAt) {
    QObject::connect(&set, &QBarSet::hovered, &view, [&view, tooltipAt = std::move(tooltipAt)](bool on, int index) {
        if (on) QToolTip::showText(QCursor::pos(), tooltipAt(index), &view);
        else QToolTip::hideText();
    });
}
