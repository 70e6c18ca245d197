#pragma once
// The app's look on a chart view: a transparent ground, bars in one colour, small labels.

#include <QtCharts/QChartView>

#include "charts_module/BarCharts.h"

void restyleBarChart(QChartView& view, const BarChartLook& look);
