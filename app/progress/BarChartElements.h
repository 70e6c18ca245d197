#pragma once
// The bars of a chart's plot as painted items for screen readers: the caller names each
// bar in reading order and says in which slot it is plotted.

#include <functional>

#include <QString>

#include "controls/PaintedItemsAccessible.h"

class QWidget;

// `slotOf` maps an item to its plotted slot and back (right to left the slots run reversed);
// without a plot there are no items.
painted_items::Items barItems(QWidget* chart, QWidget* plot, int count, std::function<int(int)> slotOf,
                              std::function<QString(int)> name, std::function<QString(int)> value);
