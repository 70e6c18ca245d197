#pragma once
// The statistics' bar charts, drawn with Qt Charts in a library the app loads when it
// makes its first chart. The app hands in everything it owns as plain values: the bars,
// the theme's colours and font, the interface's digits and each bar's tooltip.

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// One bar set in plotted order, left to right; the value axis stands at the leading edge.
struct BarChartPlan {
    QString name;
    std::vector<double> values;
    QStringList categories;
    bool categoriesShown = true;
    // A fixed value range; without one the axis rounds to nice numbers around the bars.
    std::optional<std::pair<double, double>> range;
    int ticks = 3;
    // printf-style; empty keeps Qt's own.
    QString labelFormat;
    bool valueAxisAtRight = false;
    // Axis figures are written in this locale's digits.
    QLocale locale;
    // The text a hover over the bar in a plotted slot shows.
    std::function<QString(int slot)> tooltipAt;
};

struct BarChartLook {
    QColor bars;
    QColor labels;
    QColor lines;
    QFont labelsFont;
};

class BarCharts {
public:
    // A chart view of `plan`, drawn transparent over its parent, to be styled with restyle().
    virtual QWidget* make(const BarChartPlan& plan, QWidget* parent) = 0;
    virtual void restyle(QWidget* chart, const BarChartLook& look) = 0;
    // Where the bar in `slot` is drawn, in the chart view's own coordinates.
    virtual QRect barRect(QWidget* chart, int slot) = 0;

protected:
    ~BarCharts() = default;
};

// The module's one entry; its instance lives as long as the program.
extern "C" __attribute__((visibility("default"))) BarCharts* quenbar_charts_bar_charts();
