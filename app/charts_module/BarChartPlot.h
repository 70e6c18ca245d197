#pragma once
// A borderless chart view of one bar set with its category and value axes.

#include <QtCharts/QChartView>

#include "charts_module/BarCharts.h"

QChartView* plotBarChart(const BarChartPlan& plan, QWidget* parent);
