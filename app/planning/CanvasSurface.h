#pragma once
// The drawing surface of the planning canvas, shown in a scroll area: the
// connections as straight lines under the nodes, each node a button centred at its
// point. It grows with its farthest node up to a cap; a node stored beyond the cap
// or below 0 is drawn at the nearest edge and stays draggable, its stored point kept.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QWidget>

class CanvasNodeButton;

class CanvasSurface : public QWidget {
    Q_OBJECT
public:
    struct Node {
        std::string id;
        QString title;
        QColor tint;
        QPointF point;
    };
    struct Line {
        std::string a;
        std::string b;
        QColor color;
    };

    static constexpr double minimumWidth = 800, minimumHeight = 540;
    static constexpr double marginX = 80, marginY = 60;
    static constexpr double largest = 4000;

    explicit CanvasSurface(QWidget* parent = nullptr);

    // The nodes at their layout points, the lines between them and the node chosen to connect from.
    void showNodes(const std::vector<Node>& nodes, const std::vector<Line>& lines, const std::optional<std::string>& source);
    CanvasNodeButton* node(const std::string& id) const;
    // Where a layout point is drawn: the point limited to the surface.
    QPointF drawnPoint(QPointF layout) const;

signals:
    void tapped(const std::string& id);
    void dragMoved(const std::string& id, QPointF translation);
    void dragEnded(const std::string& id);
    void stepMoved(const std::string& id, double dx, double dy);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::map<std::string, CanvasNodeButton*> buttons_;
    std::map<std::string, QPointF> points_;
    std::vector<Line> lines_;
};
