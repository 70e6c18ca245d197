#pragma once
// The one view behind the relationship map of a book's characters and its research
// canvas: nodes on a scrollable surface joined by lines, connected by clicking one
// node and then another, dragged to new places, with a row per connection. The map
// adds a kind button per connection and "Reset layout"; the canvas adds the "Add
// node" menu and per node an editor with its deletion after a question. A map that
// cannot be read shows the book's research canvas instead.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QPointF>

#include <quenbar/records.h>

#include "planning/TrackerToolPage.h"

class CanvasSurface;
class QLabel;
class QScrollArea;
class QToolButton;
class StyledButton;

class PlanningCanvas : public TrackerToolPage {
    Q_OBJECT
public:
    struct Node {
        std::string id;
        std::string title;
        std::string color;
        QPointF point;
    };
    struct Edge {
        std::string id;
        std::string a;
        std::string b;
        std::string label;
        std::string color;
    };

    PlanningCanvas(PlanningView& host, bool relationships);

    // A colour text "#rrggbb" as a colour; invalid where the secondary colour stands.
    static QColor hexColor(const std::string& text);

    void reload();
    bool relationships() const { return relationships_; }
    const std::optional<std::string>& source() const { return source_; }
    CanvasSurface* surface() const { return surface_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QToolButton* addMenu() const { return add_; }
    QLabel* hint() const { return hint_; }
    const std::vector<Node>& nodes() const { return nodes_; }

    void tapNode(const std::string& id);
    // Follows a drag of the node by the translation; `dropNode` stores where it ended.
    void dragNode(const std::string& id, QPointF translation);
    void dropNode(const std::string& id);
    void stepNode(const std::string& id, double dx, double dy);

private:
    void relayout();
    void showEdges();
    QWidget* makeEditor(const quenbar::CanvasNode& node);
    void savePosition(const std::string& id, QPointF point);
    const Node* nodeById(const std::string& id) const;

    bool relationships_;
    std::optional<quenbar::RelationshipMap> map_;
    std::optional<quenbar::CanvasBoard> board_;
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::map<std::string, QPointF> positions_;
    std::optional<std::string> source_;

    QLabel* count_ = nullptr;
    QToolButton* add_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyBody_ = nullptr;
    QWidget* area_ = nullptr;
    QLabel* hint_ = nullptr;
    StyledButton* cancel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    CanvasSurface* surface_ = nullptr;
    QWidget* edgeList_ = nullptr;
    StyledButton* reset_ = nullptr;
    QWidget* rowsBox_ = nullptr;
};
