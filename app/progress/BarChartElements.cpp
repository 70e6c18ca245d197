#include "progress/BarChartElements.h"

#include <vector>

#include <QAccessibleWidget>
#include <QPointer>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>

namespace {

// Kept as a child of the view, so it lives exactly as long as the chart it reads.
class BarReadingHolder : public QObject {
public:
    BarReadingHolder(QChartView* view, BarReading reading) : QObject(view), reading(std::move(reading)) {}
    const BarReading reading;
};

QBarSeries* barSeries(const QChartView& view) {
    if (!view.chart() || view.chart()->series().isEmpty()) return nullptr;
    return qobject_cast<QBarSeries*>(view.chart()->series().first());
}

QBarSet* barSet(const QChartView& view) {
    QBarSeries* series = barSeries(view);
    return series && !series->barSets().isEmpty() ? series->barSets().first() : nullptr;
}

class BarElement : public QAccessibleInterface {
public:
    BarElement(QChartView* view, const BarReading* reading, int index) : view_(view), reading_(reading), index_(index) {}

    bool isValid() const override {
        const QBarSet* set = view_ ? barSet(*view_) : nullptr;
        return set && index_ < set->count();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !view_ || !view_->isVisible();
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        if (kind == QAccessible::Name) return reading_->name(index_);
        if (kind == QAccessible::Value) return reading_->value(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        QBarSeries* series = barSeries(*view_);
        const double half = series->barWidth() / 2;
        const double value = barSet(*view_)->at(index_);
        // Chart coordinates -> scene -> the view's own pixels -> the screen.
        QChart* chart = view_->chart();
        const QPointF top = chart->mapToScene(chart->mapToPosition(QPointF(index_ - half, value), series));
        const QPointF bottom = chart->mapToScene(chart->mapToPosition(QPointF(index_ + half, 0), series));
        const QRect area = view_->mapFromScene(QRectF(top, bottom).normalized()).boundingRect();
        return QRect(view_->viewport()->mapToGlobal(area.topLeft()), area.size());
    }

private:
    QPointer<QChartView> view_;
    const BarReading* reading_;
    int index_;
};

class BarChartElement : public QAccessibleWidget {
public:
    BarChartElement(QChartView* view, const BarReading* reading) : QAccessibleWidget(view, QAccessible::Chart) {
        const QBarSet* set = barSet(*view);
        for (int i = 0; set && i < set->count(); ++i)
            bars_.push_back(QAccessible::registerAccessibleInterface(new BarElement(view, reading, i)));
    }
    ~BarChartElement() override {
        for (QAccessible::Id id : bars_) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(bars_.size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= int(bars_.size())) return nullptr;
        return QAccessible::accessibleInterface(bars_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < int(bars_.size()); ++i)
            if (QAccessible::accessibleInterface(bars_[i]) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < int(bars_.size()); ++i)
            if (child(i)->rect().contains(x, y)) return child(i);
        return nullptr;
    }

private:
    std::vector<QAccessible::Id> bars_;
};

QAccessibleInterface* barChartFactory(const QString&, QObject* object) {
    auto* view = qobject_cast<QChartView*>(object);
    if (!view) return nullptr;
    for (QObject* child : view->children())
        if (auto* holder = dynamic_cast<BarReadingHolder*>(child)) return new BarChartElement(view, &holder->reading);
    return nullptr;
}

}  // namespace

void readBarsAloud(QChartView& view, BarReading reading) {
    static const bool installed = [] {
        QAccessible::installFactory(barChartFactory);
        return true;
    }();
    (void)installed;
    new BarReadingHolder(&view, std::move(reading));
}
