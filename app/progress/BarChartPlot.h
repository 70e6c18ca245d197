#pragma once
// A bar chart's plot, drawn by the charts module (loaded with the first chart) inside the
// widget that shows it, in the theme's colours and restyled with the theme.

#include <QRect>

#include "charts_module/BarCharts.h"

class QWidget;

// The plot, filling `chart`; nullptr, with a line in its place saying what is missing, when
// the module could not be loaded.
QWidget* plotBarChart(QWidget& chart, BarChartPlan plan);
// Where `plot` draws the bar in `slot`, in `chart`'s own coordinates.
QRect plottedBar(QWidget& chart, QWidget& plot, int slot);
