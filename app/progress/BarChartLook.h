#pragma once
// What the progress screens' bar charts share: a transparent ground, bars in the accent
// colour, small muted labels in the interface's digits that follow the theme, and each
// bar's own tooltip.

#include <functional>

#include <QString>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>

void followBarChartTheme(QChartView& view);
// Axis figures in the interface language's digits, as the rest of the screen.
void localizeChartNumbers(QChart& chart);
void showBarTooltips(QChartView& view, QBarSet& set, std::function<QString(int)> tooltipAt);
