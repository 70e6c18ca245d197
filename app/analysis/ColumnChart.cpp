/*
 * Lays out, paints and answers for a fixed set of columns. The size is worked out once in the
 * constructor, as the columns do not change afterwards. Painting, tooltips, presses and the
 * accessible items share the same geometry functions, so what is drawn and what responds stay in
 * step, also in right-to-left layouts.
 */
#include "analysis/ColumnChart.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "analysis/ToneColor.h"
#include "controls/PaintedItemsAccessible.h"
#include "theme/ThemeObserver.h"

namespace {

// Each column a button named by its tooltip, with its displayed value, that chooses it.
painted_items::Items columnItems(ColumnChart* chart) {
    return {QAccessible::Button,
            [chart] { return int(chart->columns().size()); },
            [chart](int i) { return QString::fromStdString(chart->columns()[i].tooltip); },
            [chart](int i) { return QString::fromStdString(chart->columns()[i].value); },
            [chart](int i) { return chart->columnRect(i); },
            [chart](QPoint point) { return chart->columnAt(point); },
            [chart](int i) { chart->choose(i); }};
}

}  // namespace

ColumnChart::ColumnChart(std::vector<quenbar::ColumnBar> columns, QWidget* parent)
    : QWidget(parent), columns_(std::move(columns)) {
    painted_items::install<ColumnChart, columnItems>();
    // Tall columns (a fraction above 1) grow the chart upwards past the row.
    qreal tallest = rowHeight;
    // The 4 is the headroom an ordinary row has, 92 - 88. A fraction of 1.5 gives 132 + 4 = 136
    // and raises the chart; 0.5 gives 48 and leaves it at 92.
    for (const auto& column : columns_) tallest = std::max(tallest, columnHeight(column.fraction) + 4);
    setFixedHeight(int(std::ceil(tallest)));
    setFixedWidth(sizeHint().width());
    setCursor(Qt::PointingHandCursor);
    // Colours are looked up while painting, so a theme change needs only a repaint.
    followTheme(this, [this] { update(); });
}

qreal ColumnChart::columnHeight(double fraction) { return std::max(fraction * 88.0, 1.0); }

QSize ColumnChart::sizeHint() const {
    const int n = int(columns_.size());
    // Five columns take 5 * 17 + 4 * 3 = 97. Without the test for none, an empty chart would get a
    // width of -3.
    return {n == 0 ? 0 : n * columnWidth + (n - 1) * columnSpacing, height()};
}

int ColumnChart::columnLeft(int index) const {
    // The columns read along the line: the first stands at the leading edge.
    const int left = index * (columnWidth + columnSpacing);
    // In a chart 97 wide read from the right, column 0 starts at 97 - 0 - 17 = 80 and column 4 at
    // 0.
    return isRightToLeft() ? width() - left - columnWidth : left;
}

// The index is not checked and must be valid. Fractional heights are rounded outwards to whole
// pixels.
QRect ColumnChart::columnRect(int index) const {
    const qreal h = columnHeight(columns_[index].fraction);
    return QRectF(columnLeft(index), height() - h, columnWidth, h).toAlignedRect();
}

int ColumnChart::columnAt(const QPoint& point) const {
    for (int i = 0; i < int(columns_.size()); ++i) {
        // The whole height of the slot counts, so a column one pixel high can still be hit; the
        // gaps between slots belong to no column.
        const QRect slot(columnLeft(i), 0, columnWidth, height());
        if (slot.contains(point)) return i;
    }
    return -1;
}

bool ColumnChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = columnAt(help->pos());
        if (index < 0) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), QString::fromStdString(columns_[index].tooltip), this);
        return true;
    }
    return QWidget::event(event);
}

void ColumnChart::mousePressEvent(QMouseEvent* event) {
    choose(columnAt(event->position().toPoint()));
}

void ColumnChart::choose(int index) {
    // A press in a gap arrives here as -1 and chooses nothing.
    if (index >= 0 && index < int(columns_.size())) emit chosen(columns_[index].key);
}

void ColumnChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < int(columns_.size()); ++i) painter.fillRect(columnRect(i), toneColor(columns_[i].tone));
}
