/*
 * Bundles callbacks that answer for a plot's bars on demand, so a rectangle is measured at each
 * request and never goes stale. The guarded pointer makes the count zero and the rectangles empty
 * once the plot is gone.
 */
#include "progress/BarChartElements.h"

#include <QPointer>
#include <QWidget>

#include "progress/BarChartPlot.h"

painted_items::Items barItems(QWidget* chart, QWidget* plot, int count, std::function<int(int)> slotOf,
                              std::function<QString(int)> name, std::function<QString(int)> value) {
    const QPointer<QWidget> shown = plot;
    const auto bars = [shown, count] { return shown ? count : 0; };
    const auto rect = [chart, shown](int slot) { return shown ? plottedBar(*chart, *shown, slot) : QRect(); };
    return {QAccessible::Graphic,
            bars,
            std::move(name),
            std::move(value),
            [rect, slotOf](int i) { return rect(slotOf(i)); },
            [rect, bars, slotOf](QPoint point) {
                // Tests the slots as plotted, then maps the hit back to its item. This needs
                // `slotOf` to be its own inverse: with 24 reversed bars, slot 23 gives item 0 and
                // item 0 gives slot 23.
                for (int slot = 0; slot < bars(); ++slot)
                    if (rect(slot).contains(point)) return slotOf(slot);
                return -1;
            },
            {}};
}
