#pragma once
// The bars of a chart view's first bar set as painted items for screen readers: the
// caller names each bar in reading order and says in which slot it is plotted.

#include <functional>

#include <QString>
#include <QtCharts/QChartView>

#include "controls/PaintedItemsAccessible.h"

// `slotOf` maps an item to its plotted slot and back (right to left the slots run reversed).
painted_items::Items barItems(QChartView* view, std::function<int(int)> slotOf, std::function<QString(int)> name,
                              std::function<QString(int)> value);
