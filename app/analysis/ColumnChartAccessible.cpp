/*
 * Presents the chart to assistive technology as a chart whose children are buttons, one for each
 * column. ChartElement registers the children with Qt and finds them again by id; each
 * ColumnElement keeps only the chart and an index and asks the chart for its text, place and
 * action when needed. install must be called before Qt can build these elements through the
 * factory.
 */
#include "analysis/ColumnChartAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

#include "analysis/ColumnChart.h"

namespace {

// A column is no QObject, so object() is null and the window and parent are taken from the chart.
// An element may be asked questions after the chart has gone, hence the guarded pointer and the
// tests of it.
class ColumnElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ColumnElement(ColumnChart* chart, int index) : chart_(chart), index_(index) {}

    // Checked before the chart's columns are read: the pointer turns null with the chart, and the
    // index must still lie within the columns.
    bool isValid() const override { return chart_ && index_ < int(chart_->columns().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return chart_ ? chart_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(chart_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !chart_ || !chart_->isVisible();
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        const quenbar::ColumnBar& column = chart_->columns()[index_];
        if (kind == QAccessible::Name) return QString::fromStdString(column.tooltip);
        if (kind == QAccessible::Value) return QString::fromStdString(column.value);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect area = chart_->columnRect(index_);
        // Accessible rectangles are in screen coordinates, while columnRect answers in the chart's
        // own.
        return QRect(chart_->mapToGlobal(area.topLeft()), area.size());
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The result is a void pointer, so the cast to the action base has to happen here: with
        // two base classes that part of the object need not begin where the object does.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Takes the same path as a mouse press, through choose; other action names are ignored.
        if (name == pressAction() && isValid()) chart_->choose(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ColumnChart> chart_;
    int index_;
};

class ChartElement : public QAccessibleWidget {
public:
    explicit ChartElement(ColumnChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {
        // Registering hands the element to Qt's accessibility cache, which owns it from then on;
        // only the id is kept here. Building the children once is enough because the chart's
        // columns are set at construction.
        for (int i = 0; i < int(chart->columns().size()); ++i)
            columns_.push_back(QAccessible::registerAccessibleInterface(new ColumnElement(chart, i)));
    }
    ~ChartElement() override {
        // The cache would otherwise keep the column elements after their chart element has gone.
        for (QAccessible::Id id : columns_) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(columns_.size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= int(columns_.size())) return nullptr;
        return QAccessible::accessibleInterface(columns_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < int(columns_.size()); ++i)
            if (QAccessible::accessibleInterface(columns_[i]) == child) return i;
        return -1;
    }
    // The point comes in screen coordinates. The full-height slot of a column counts, so a point
    // above a short column finds it although it lies outside that column's rect().
    QAccessibleInterface* childAt(int x, int y) const override {
        auto* chart = static_cast<ColumnChart*>(widget());
        const int index = chart->columnAt(chart->mapFromGlobal(QPoint(x, y)));
        return index < 0 ? nullptr : child(index);
    }

private:
    std::vector<QAccessible::Id> columns_;
};

// Qt asks the installed factories about objects of many kinds; null leaves the others to another
// factory.
QAccessibleInterface* chartFactory(const QString&, QObject* object) {
    if (auto* chart = qobject_cast<ColumnChart*>(object)) return new ChartElement(chart);
    return nullptr;
}

}  // namespace

namespace column_chart_accessible {

void install() {
    // The static's initializer runs once, so repeated calls of install do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(chartFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace column_chart_accessible
