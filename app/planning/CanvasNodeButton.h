#pragma once
// One node of the planning canvas: a bordered button titled with the node, tinted
// with its colour (the accent while it is the node chosen to connect from). It
// reports a click, a drag from its stored point and the writer's named moves, which
// its accessibility and its context menu offer alike.

#include <string>

#include <QColor>
#include <QPointF>
#include <QPushButton>

class CanvasNodeButton : public QPushButton {
    Q_OBJECT
public:
    // The five named actions, in the order they are offered.
    static QStringList actionNames();

    CanvasNodeButton(std::string id, QWidget* parent = nullptr);

    const std::string& nodeId() const { return id_; }
    void setLook(const QString& title, const QColor& tint, bool chosen);
    // Runs one named action; false for a name that is not one of the five.
    bool runAction(const QString& name);

signals:
    void tapped(const std::string& id);
    // The pointer's travel since the press, once it has gone 4 points.
    void dragMoved(const std::string& id, QPointF translation);
    void dragEnded(const std::string& id);
    void stepMoved(const std::string& id, double dx, double dy);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string id_;
    QPointF pressedAt_;
    bool pressed_ = false;
    bool dragging_ = false;
};
