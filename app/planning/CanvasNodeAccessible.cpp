/*
 * Presents a CanvasNodeButton to assistive technology as a button whose named actions are passed
 * on to the node's runAction(). install() registers the factory through which Qt gets this
 * interface.
 */
#include "planning/CanvasNodeAccessible.h"

#include "planning/CanvasNodeButton.h"

namespace {

QAccessibleInterface* nodeFactory(const QString& className, QObject* object) {
    // Returning null leaves other objects to Qt's remaining factories.
    if (className != QLatin1String("CanvasNodeButton") || !object || !object->isWidgetType()) return nullptr;
    return new CanvasNodeAccessible(static_cast<QWidget*>(object));
}

}  // namespace

CanvasNodeAccessible::CanvasNodeAccessible(QWidget* node) : QAccessibleWidget(node, QAccessible::Button) {}

QStringList CanvasNodeAccessible::actionNames() const { return CanvasNodeButton::actionNames(); }

void CanvasNodeAccessible::doAction(const QString& actionName) {
    if (auto* node = qobject_cast<CanvasNodeButton*>(widget())) node->runAction(actionName);
}

void CanvasNodeAccessible::install() {
    // The static initialiser runs once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(nodeFactory);
        return true;
    }();
    (void)installed;
}
