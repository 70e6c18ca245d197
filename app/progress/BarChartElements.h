#pragma once
// Each bar of a progress chart as an element of its own for screen readers: its tooltip as
// the name, and where it is plotted as the value.

#include <functional>

#include <QString>
#include <QtCharts/QChartView>

struct BarReading {
    std::function<QString(int)> name;   // the bar's tooltip
    std::function<QString(int)> value;  // "x name x value, y name y value"
};

// Makes the bars of `view`'s first bar set readable; call once the chart is set.
void readBarsAloud(QChartView& view, BarReading reading);
