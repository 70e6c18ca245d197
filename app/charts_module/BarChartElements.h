#pragma once
// Where a chart view's bars are drawn, so the app can offer them to screen readers.

#include <QRect>
#include <QtCharts/QChartView>

// The bar of the first bar set in `slot`, in the view's own coordinates; empty when there is none.
QRect barRect(QChartView& view, int slot);
