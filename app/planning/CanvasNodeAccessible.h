#pragma once
// What assistive technology sees of a canvas node: a button with the five named
// actions of the node ("Connect" and the four moves), run through the node itself.

#include <QAccessibleWidget>

class CanvasNodeAccessible : public QAccessibleWidget {
public:
    explicit CanvasNodeAccessible(QWidget* node);

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Installs the factory that gives every canvas node this interface; once a process.
    static void install();
};
