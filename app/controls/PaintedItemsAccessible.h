#pragma once
// The painted items of a widget (chart columns, heat-map cells) as elements of their
// own for screen readers, each with its name, value and place, and, where the widget
// lets them be chosen, a press action.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace painted_items {

struct Items {
    QAccessible::Role role = QAccessible::Graphic;
    std::function<int()> count;
    std::function<QString(int index)> name;
    std::function<QString(int index)> value;
    // In the widget's own coordinates.
    std::function<QRect(int index)> rect;
    std::function<int(QPoint point)> at;
    // Empty when the items cannot be chosen.
    std::function<void(int index)> press;
};

QAccessibleInterface* element(QWidget* widget, Items items);

// Makes every widget of class W answer with the items `describe` gives; safe to call
// more than once.
template <class W, Items (*describe)(W*)>
void install() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            if (auto* widget = qobject_cast<W*>(object)) return element(widget, describe(widget));
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

}  // namespace painted_items
