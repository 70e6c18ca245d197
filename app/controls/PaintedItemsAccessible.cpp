/*
 * Gives a widget that paints its own items an accessible child for each of them. ItemsElement
 * stands for the widget and registers one ItemElement per item, identified by index alone. They
 * share one constant Items, whose callbacks are asked anew at each query, so names, values and
 * places follow the widget's data, while the number of children is fixed when the parent element
 * is built.
 */
#include "controls/PaintedItemsAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace painted_items {
namespace {

// One painted item. There is no QObject behind it, so object() is null and everything it reports
// comes from the callbacks.
class ItemElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemElement(QWidget* widget, std::shared_ptr<const Items> items, int index)
        : widget_(widget), items_(std::move(items)), index_(index) {}

    // The widget may be destroyed or its items may become fewer while a screen reader still holds
    // this element. The widget is tested first, so count is not called once it is gone.
    bool isValid() const override { return widget_ && index_ < items_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return items_->role; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !widget_ || !widget_->isVisible();
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        if (kind == QAccessible::Name) return items_->name(index_);
        if (kind == QAccessible::Value) return items_->value(index_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect area = items_->rect(index_);
        // Items give their place in widget coordinates, while accessibility works in screen
        // coordinates.
        return QRect(widget_->mapToGlobal(area.topLeft()), area.size());
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Without a press callback no action interface is offered. The cast matters because the
        // class has two bases and the caller reads the raw pointer as the action one.
        return type == QAccessible::ActionInterface && items_->press ? static_cast<QAccessibleActionInterface*>(this)
                                                                     : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) items_->press(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> widget_;
    std::shared_ptr<const Items> items_;
    int index_;
};

class ItemsElement : public QAccessibleWidget {
public:
    ItemsElement(QWidget* widget, Items items)
        : QAccessibleWidget(widget, QAccessible::Chart), items_(std::make_shared<const Items>(std::move(items))) {
        // Registering hands each element to Qt's accessibility cache and yields an id; the ids are
        // stored in item order, so a child's index is also its item's index.
        for (int i = 0; i < items_->count(); ++i)
            children_.push_back(QAccessible::registerAccessibleInterface(new ItemElement(widget, items_, i)));
    }
    ~ItemsElement() override {
        // The cache owns the children, so they have to be removed from it here or they would
        // outlive their parent.
        for (QAccessible::Id id : children_) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(children_.size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= int(children_.size())) return nullptr;
        return QAccessible::accessibleInterface(children_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < int(children_.size()); ++i)
            if (QAccessible::accessibleInterface(children_[i]) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point comes in screen coordinates; an index outside the children, such as -1, gives
        // null.
        return child(items_->at(widget()->mapFromGlobal(QPoint(x, y))));
    }

private:
    std::shared_ptr<const Items> items_;
    std::vector<QAccessible::Id> children_;
};

}  // namespace

QAccessibleInterface* element(QWidget* widget, Items items) { return new ItemsElement(widget, std::move(items)); }

}  // namespace painted_items
