#include "progress/HeatMapView.h"

#include <algorithm>

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include "text/UiText.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {
constexpr double gap = 2;

// One painted cell for screen readers: its tooltip, then its place in the chart.
class HeatCellElement : public QAccessibleInterface {
public:
    HeatCellElement(HeatMapView* map, int index) : map_(map), index_(index) {}

    bool isValid() const override { return map_ && index_ < int(map_->cells().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return map_ ? map_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(map_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !map_ || !map_->isVisible();
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        const quenbar::HeatCell& cell = map_->cells()[index_];
        if (kind == QAccessible::Name) return QString::fromStdString(cell.tooltip);
        // The chart's own values: the week is the column, the weekday counts up from the bottom row.
        if (kind == QAccessible::Value)
            return QStringLiteral("%1 %2, %3 %4")
                .arg(uiText("Week"), QLocale().toString(cell.week), uiText("Weekday"),
                     QLocale().toString(6 - std::min<int>(cell.weekday, 6)));
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect area = map_->cellRect(map_->cells()[index_]).toAlignedRect();
        return QRect(map_->mapToGlobal(area.topLeft()), area.size());
    }

private:
    QPointer<HeatMapView> map_;
    int index_;
};

class HeatMapElement : public QAccessibleWidget {
public:
    explicit HeatMapElement(HeatMapView* map) : QAccessibleWidget(map, QAccessible::Chart) {
        for (int i = 0; i < int(map->cells().size()); ++i)
            cells_.push_back(QAccessible::registerAccessibleInterface(new HeatCellElement(map, i)));
    }
    ~HeatMapElement() override {
        for (QAccessible::Id id : cells_) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(cells_.size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= int(cells_.size())) return nullptr;
        return QAccessible::accessibleInterface(cells_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < int(cells_.size()); ++i)
            if (QAccessible::accessibleInterface(cells_[i]) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        auto* map = static_cast<HeatMapView*>(widget());
        const int index = map->cellAt(map->mapFromGlobal(QPoint(x, y)));
        return index < 0 ? nullptr : child(index);
    }

private:
    std::vector<QAccessible::Id> cells_;
};

QAccessibleInterface* heatMapFactory(const QString&, QObject* object) {
    if (auto* map = qobject_cast<HeatMapView*>(object)) return new HeatMapElement(map);
    return nullptr;
}

}  // namespace

HeatMapView::HeatMapView(std::vector<quenbar::HeatCell> cells, QWidget* parent)
    : QWidget(parent), cells_(std::move(cells)) {
    static const bool accessible = [] {
        QAccessible::installFactory(heatMapFactory);
        return true;
    }();
    (void)accessible;
    setObjectName(QStringLiteral("quenbar-tour-analytics-heatmap"));
    setFixedHeight(100);
    setMouseTracking(true);
    for (const auto& cell : cells_) weeks_ = std::max(weeks_, cell.week + 1);
    followTheme(this, [this] { update(); });
}

double HeatMapView::opacity(double intensity) { return std::clamp(intensity, 0.07, 1.0); }

QRectF HeatMapView::cellRect(const quenbar::HeatCell& cell) const {
    const double w = static_cast<double>(width()) / weeks_;
    const double h = static_cast<double>(height()) / 7;
    return QRectF(cell.week * w + gap / 2, std::min<int>(cell.weekday, 6) * h + gap / 2, w - gap, h - gap);
}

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
        return true;
    }
    return QWidget::event(event);
}
