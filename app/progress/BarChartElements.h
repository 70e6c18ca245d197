#pragma once
// The bars of a chart view's first bar set as painted items for screen readers: the
// caller names each bar and says where it is plotted.

#include <functional>

#include <QString>
#include <QtCharts/QChartView>

#include "controls/PaintedItemsAccessible.h"

painted_items::Items barItems(QChartView* view, std::function<QString(int)> name, std::function<QString(int)> value);
