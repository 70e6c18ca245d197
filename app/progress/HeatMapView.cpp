/*
 * Paints a grid of seven rows and as many columns as the highest week needs. cellRect is the one
 * source of geometry: painting, hit testing and the accessible rectangles all use it, so they stay
 * aligned after a resize or in a right-to-left layout. Tooltips go from the mouse position through
 * cellAt to the cell's own text.
 */
#include "progress/HeatMapView.h"

#include <algorithm>

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

#include "controls/PaintedItemsAccessible.h"
#include "text/UiText.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {
constexpr double gap = 2;

// Each cell named by its tooltip; its value is its place in the chart: the week is
// the column, the weekday counts up from the bottom row.
painted_items::Items cellItems(HeatMapView* map) {
    return {QAccessible::Graphic,
            [map] { return int(map->cells().size()); },
            [map](int i) { return QString::fromStdString(map->cells()[i].tooltip); },
            [map](int i) {
                // Weekday 0 is the top row and is read as 6; weekday 6 is the bottom row and is
                // read as 0. Larger weekdays count as 6, which keeps the subtraction from going
                // below zero.
                const quenbar::HeatCell& cell = map->cells()[i];
                return QStringLiteral("%1 %2, %3 %4")
                    .arg(uiText("Week"), QLocale().toString(cell.week), uiText("Weekday"),
                         QLocale().toString(6 - std::min<int>(cell.weekday, 6)));
            },
            [map](int i) { return map->cellRect(map->cells()[i]).toAlignedRect(); },
            [map](QPoint point) { return map->cellAt(point); },
            {}};
}

}  // namespace

HeatMapView::HeatMapView(std::vector<quenbar::HeatCell> cells, QWidget* parent)
    : QWidget(parent), cells_(std::move(cells)) {
    painted_items::install<HeatMapView, cellItems>();
    setObjectName(QStringLiteral("quenbar-tour-analytics-heatmap"));
    setFixedHeight(100);
    setMouseTracking(true);
    // weeks_ starts at 1, so an empty list still leaves cellRect a valid divisor. A highest week
    // of 51 gives 52 columns.
    for (const auto& cell : cells_) weeks_ = std::max(weeks_, cell.week + 1);
    followTheme(this, [this] { update(); });
}

// An intensity of 0 gives 0.07, 0.5 stays as it is, and anything above 1 gives 1.
double HeatMapView::opacity(double intensity) { return std::clamp(intensity, 0.07, 1.0); }

QRectF HeatMapView::cellRect(const quenbar::HeatCell& cell) const {
    const double w = static_cast<double>(width()) / weeks_;
    const double h = static_cast<double>(height()) / 7;
    // Weeks read along the line: right to left, the first week stands at the right.
    const double column = isRightToLeft() ? double(weeks_ - 1 - cell.week) : double(cell.week);
    // Half the gap goes on each side: at a width of 520 with 52 weeks a column is 10 wide and its
    // cell 8, starting 1 in.
    return QRectF(column * w + gap / 2, std::min<int>(cell.weekday, 6) * h + gap / 2, w - gap, h - gap);
}

// Tests the cells in list order and returns the first hit. A point in the gap between cells gives
// -1.
int HeatMapView::cellAt(QPointF point) const {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cellRect(cells_[i]).contains(point)) return static_cast<int>(i);
    return -1;
}

void HeatMapView::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const auto& cell : cells_) {
        QColor tint = colors.accent;
        tint.setAlphaF(static_cast<float>(opacity(cell.intensity)));
        painter.setBrush(tint);
        painter.drawRoundedRect(cellRect(cell), 2, 2);
    }
}

bool HeatMapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = cellAt(help->pos());
        if (index >= 0) QToolTip::showText(help->globalPos(), QString::fromStdString(cells_[index].tooltip), this);
        else QToolTip::hideText();
        // Handled even between cells, where the old tooltip is hidden.
        return true;
    }
    return QWidget::event(event);
}
