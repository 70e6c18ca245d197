/*
 * Draws a book's relationship map or its research canvas as nodes and lines, and turns gestures on
 * them into library changes. reload() reads one record and flattens it into nodes_ and edges_;
 * from these relayout() feeds the surface and showEdges() builds the list of connections. The
 * surface's signals arrive in tapNode, dragNode, dropNode and stepNode. Changes go through the
 * host's run(), whose reload signal leads back to reload() after a success. Two pieces of state
 * live between reads: source_, the first node of a connection being made, and positions_, dragged
 * places that override the points in nodes_.
 */
#include "planning/PlanningCanvas.h"

#include <algorithm>
#include <limits>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "planning/CanvasNodeButton.h"
#include "planning/CanvasSurface.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

// Lower bound of a dragged node's x and y in both modes; the two bounds below it apply to the map
// alone.
constexpr double smallest = 32;
constexpr double mapRight = 768, mapBottom = 508;
constexpr int scrollHeight = 410;
// Given to research canvas edges, while map edges bring a colour of their own. hexColor reads it
// as (100, 116, 139).
constexpr const char* edgeColor = "#64748b";

QLabel* plainText(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Reads the text after its first character as a signed 64-bit hexadecimal number and takes the low
// 24 bits as red, green and blue. The length is not checked: "#fff" is 0x000fff and gives (0, 15,
// 255), while "#ff112233" drops its top byte and gives (17, 34, 51). Callers test isValid() and
// put the muted colour in place of an invalid result.
QColor PlanningCanvas::hexColor(const std::string& text) {
    // The first character goes, whatever it is.
    size_t start = 0;
    if (!text.empty()) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a first character of several
        // bytes is skipped whole instead of leaving its tail to fail as a digit.
        start = 1;
        while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    }
    std::string rest = text.substr(start);
    if (rest.empty()) return {};
    bool negative = false;
    if (rest[0] == '+' || rest[0] == '-') {
        negative = rest[0] == '-';
        rest.erase(0, 1);
    }
    // A sign with no digits after it is no number.
    if (rest.empty()) return {};
    uint64_t magnitude = 0;
    for (char c : rest) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return {};
        // Checked before the multiplication: at most 2^59 * 16 + 15 is 2^63 + 15, which still fits
        // in 64 unsigned bits, so the product cannot wrap before the exact limit is tested below.
        if (magnitude > (uint64_t(1) << 59)) return {};
        magnitude = magnitude * 16 + uint64_t(digit);
    }
    // A signed 64-bit number reaches one further down than up, so a negative text may have the
    // magnitude 2^63 and a positive one at most 2^63 - 1.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    if (magnitude > limit) return {};
    // Unsigned subtraction gives the two's complement bits without signed overflow: "#-1" becomes
    // all ones and so white.
    const uint64_t bits = negative ? uint64_t(0) - magnitude : magnitude;
    return QColor::fromRgb(int((bits >> 16) & 0xff), int((bits >> 8) & 0xff), int(bits & 0xff));
}

// Builds the widgets once; reload() then decides which are visible and fills them. The base gets
// an empty title because the right one is known only after the first read.
PlanningCanvas::PlanningCanvas(PlanningView& host, bool relationships)
    : TrackerToolPage(host, QString(), relationships ? "relationshipMap" : "researchCanvas"),
      relationships_(relationships) {
    // Both modes' controls: a map that cannot be read is replaced by the research canvas.
    count_ = plainText(page(), Type::body());
    column_->addWidget(count_);
    add_ = new QToolButton(page());
    add_->setText(uiText("Add node"));
    add_->setPopupMode(QToolButton::InstantPopup);
    // The menu starts empty; reload() fills it with the board's node types.
    add_->setMenu(new QMenu(add_));
    column_->addWidget(add_, 0, Qt::AlignLeft);
    emptyTitle_ = plainText(page(), Type::headline());
    emptyBody_ = plainText(page(), Type::body());
    column_->addWidget(emptyTitle_);
    column_->addWidget(emptyBody_);

    area_ = new QWidget(page());
    auto* areaColumn = new QVBoxLayout(area_);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(Space::s);
    auto* hintLine = new QHBoxLayout;
    hint_ = plainText(area_, Type::caption());
    hint_->setText(uiText("Select a second node to connect it."));
    cancel_ = new StyledButton(ButtonKind::quiet, uiText("Cancel connection"), area_);
    connect(cancel_, &StyledButton::clicked, this, [this] {
        source_.reset();
        relayout();
    });
    hintLine->addWidget(hint_);
    hintLine->addWidget(cancel_);
    hintLine->addStretch(1);
    areaColumn->addLayout(hintLine);
    scroll_ = new QScrollArea(area_);
    scroll_->setFixedHeight(scrollHeight);
    // Made without a parent because setWidget() hands it to the scroll area, which then owns it.
    surface_ = new CanvasSurface;
    scroll_->setWidget(surface_);
    areaColumn->addWidget(scroll_);
    edgeList_ = new QWidget(area_);
    auto* edgeColumn = new QVBoxLayout(edgeList_);
    edgeColumn->setContentsMargins(0, 0, 0, 0);
    edgeColumn->setSpacing(Space::xs);
    areaColumn->addWidget(edgeList_);
    column_->addWidget(area_);

    connect(surface_, &CanvasSurface::tapped, this, &PlanningCanvas::tapNode);
    connect(surface_, &CanvasSurface::dragMoved, this, &PlanningCanvas::dragNode);
    connect(surface_, &CanvasSurface::dragEnded, this, &PlanningCanvas::dropNode);
    connect(surface_, &CanvasSurface::stepMoved, this, &PlanningCanvas::stepNode);

    reset_ = new StyledButton(ButtonKind::secondary, uiText("Reset layout"), page());
    // A successful run() makes the host emit reload, so the new places appear without a redraw
    // here.
    connect(reset_, &StyledButton::clicked, this, [this] {
        host_.run([this](Library& library) { library.castMapResetLayout(host_.book().id); });
    });
    column_->addWidget(reset_, 0, Qt::AlignLeft);
    rowsBox_ = new QWidget(page());
    rows_.column->setContentsMargins(0, 0, 0, 0);
    rowsBox_->setLayout(rows_.column);
    column_->addWidget(rowsBox_);
    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        for (auto* label : {count_, emptyTitle_, emptyBody_})
            if (label) setTextColor(label, colors.ink2);
        setTextColor(hint_, colors.muted);
        // The area beyond a small surface is the surface's own colour.
        QPalette area = scroll_->viewport()->palette();
        area.setColor(QPalette::Window, colors.bgSunken);
        scroll_->viewport()->setPalette(area);
        scroll_->viewport()->setAutoFillBackground(true);
        // The muted fallback colour is resolved while the nodes are laid out, so a theme change
        // has to lay them out again.
        relayout();
    });
    connect(&host_, &PlanningView::reload, this, &PlanningCanvas::reload);
    reload();
}

// Replaces the record and all that is derived from it. At most one of map_ and board_ is set
// afterwards, and the visible controls follow that record, not relationships_.
void PlanningCanvas::reload() {
    map_.reset();
    board_.reset();
    if (const auto library = host_.model().library()) {
        // The actions keep the map's calls, so the map refuses what the canvas ids ask of it.
        if (relationships_) {
            // A failed read leaves map_ empty, which is what sends control on to the research
            // canvas below.
            try {
                map_ = library->castMapRelations(host_.book().id);
            } catch (const std::exception&) {
            }
        }
        if (!map_) {
            try {
                board_ = library->canvasBoard(host_.book().id);
            } catch (const std::exception&) {
            }
        }
    }
    // With neither record the page is marked unreadable, and the function returns before it
    // touches the surface or the rows.
    setReadable(map_ || board_);
    setTitle(map_ ? uiText("Relationship Map") : uiText("Research Canvas"));
    count_->setVisible(map_.has_value());
    reset_->setVisible(map_.has_value());
    add_->setVisible(board_.has_value());
    rowsBox_->setVisible(board_.has_value());
    nodes_.clear();
    edges_.clear();
    std::optional<quenbar::EmptyState> empty;
    if (map_) {
        for (const auto& node : map_->nodes) nodes_.push_back({node.entryId, node.name, node.color, {node.x, node.y}});
        for (const auto& edge : map_->edges) edges_.push_back({edge.id, edge.from, edge.to, edge.label, edge.color});
        count_->setText(QString::fromStdString(map_->countLabel));
        empty = map_->empty;
    } else if (board_) {
        for (const auto& node : board_->nodes)
            nodes_.push_back({node.id, node.emoji + " " + node.label, node.color, {node.x, node.y}});
        // An edge without a label of its own gets the general word "Connection".
        for (const auto& edge : board_->edges)
            edges_.push_back({edge.id, edge.source, edge.target,
                              edge.label ? *edge.label : uiText("Connection").toStdString(), edgeColor});
        empty = board_->empty;
        QMenu* menu = add_->menu();
        menu->clear();
        for (const auto& type : board_->types) {
            const quenbar::CanvasNodeType kind = type.nodeType;
            menu->addAction(QString::fromStdString(type.emoji + " " + type.label), this, [this, kind] {
                // The place depends on the number of nodes at the moment of the click, five to a
                // row. With 7 nodes, n % 5 is 2 and n / 5 is 1, so the new one goes to x = 90 +
                // 270 = 360 and y = 80 + 70 = 150.
                const int n = static_cast<int>(nodes_.size());
                const double x = 90 + 135 * (n % 5), y = 80 + 70 * (n / 5);
                host_.run([&](Library& library) { library.canvasAddNode(host_.book().id, kind, x, y); });
            });
        }
    } else {
        return;
    }
    emptyTitle_->setVisible(empty.has_value());
    emptyBody_->setVisible(empty.has_value());
    emptyTitle_->setText(QString::fromStdString(empty ? empty->title : ""));
    emptyBody_->setText(QString::fromStdString(empty ? empty->body : ""));
    // The node may have been deleted since it was chosen; keeping it would let the next tap ask
    // for a connection from an id that is gone.
    if (source_ && !nodeById(*source_)) source_.reset();
    relayout();
    showEdges();
    if (board_) {
        // The ids are in the order of board_->nodes, because the callbacks use the row's index to
        // find the node there.
        std::vector<std::pair<std::string, QString>> ids;
        for (const auto& node : board_->nodes) ids.emplace_back(node.id, QString());
        syncRows(
            rows_, ids, [this](size_t i) { return QString::fromStdString(board_->nodes[i].label); },
            [this](size_t i) { return makeEditor(board_->nodes[i]); }, [](size_t, QWidget*) {});
    }
}

// The pointer goes into nodes_ and is valid only until reload() refills it, so don't hold it
// across a run().
const PlanningCanvas::Node* PlanningCanvas::nodeById(const std::string& id) const {
    for (const auto& node : nodes_)
        if (node.id == id) return &node;
    return nullptr;
}

// Redraws from what is in memory, without reading the library, so it is cheap enough to run on
// each drag movement. A place in positions_ wins over the node's stored point.
void PlanningCanvas::relayout() {
    if (!surface_) return;
    area_->setVisible(!nodes_.empty());
    hint_->setVisible(source_.has_value());
    cancel_->setVisible(source_.has_value());
    std::vector<CanvasSurface::Node> drawn;
    for (const auto& node : nodes_) {
        const auto live = positions_.find(node.id);
        const QColor tint = hexColor(node.color);
        drawn.push_back({node.id, QString::fromStdString(node.title), tint.isValid() ? tint : currentPalette().muted,
                         live == positions_.end() ? node.point : live->second});
    }
    std::vector<CanvasSurface::Line> lines;
    for (const auto& edge : edges_) {
        const QColor color = hexColor(edge.color);
        lines.push_back({edge.a, edge.b, color.isValid() ? color : currentPalette().muted});
    }
    surface_->showNodes(drawn, lines, source_);
}

// Rebuilds the list from edges_. nodes_ must be filled first, since the titles of both ends are
// looked up there; an end with no node shows an empty title.
void PlanningCanvas::showEdges() {
    auto* column = static_cast<QVBoxLayout*>(edgeList_->layout());
    while (auto* item = column->takeAt(0)) {
        if (auto* widget = item->widget()) {
            // The click that led here may come from a button in this very row, so the widget is
            // hidden now and deleted only once control is back in the event loop.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() gives up the layout item, which must be deleted apart from its widget.
        delete item;
    }
    const auto title = [this](const std::string& id) {
        const Node* node = nodeById(id);
        return node ? node->title : std::string();
    };
    for (const auto& edge : edges_) {
        auto* line = new QWidget(edgeList_);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(QString::fromStdString(title(edge.a) + " \u2014 " + title(edge.b)), line);
        text->setFont(Type::body());
        setTextColor(text, currentPalette().ink2);
        row->addWidget(text);
        // The handlers hold a copy, as edges_ is cleared by the next reload.
        const std::string id = edge.id;
        if (map_) {
            auto* kind = new StyledButton(ButtonKind::secondary, QString::fromStdString(edge.label), line);
            connect(kind, &StyledButton::clicked, this, [this, id] {
                host_.run([&](Library& library) { library.canvasRelationKind(host_.book().id, id); });
            });
            row->addWidget(kind);
        }
        auto* remove = new StyledButton(ButtonKind::quiet, uiText("Remove connection"), line);
        connect(remove, &StyledButton::clicked, this, [this, id] {
            host_.run([&](Library& library) {
                if (relationships_) library.canvasUnlinkRelation(host_.book().id, id);
                else library.canvasRemoveEdge(id);
            });
        });
        row->addWidget(remove);
        row->addStretch(1);
        column->addWidget(line);
        line->show();
    }
}

// Builds a row's editor: one field for the label, one for the content, and the delete button. The
// id is copied because the node belongs to board_, which a reload replaces.
QWidget* PlanningCanvas::makeEditor(const quenbar::CanvasNode& node) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(Space::s);
    const std::string id = node.id;
    for (const bool label : {true, false}) {
        // The other text is the one stored now, read afresh: the node may have changed elsewhere.
        auto save = host_.textSave([this, id, label](Library& library, const std::string& text) {
            const auto fresh = library.canvasBoard(host_.book().id);
            const auto found = std::find_if(fresh.nodes.begin(), fresh.nodes.end(),
                                            [&](const quenbar::CanvasNode& n) { return n.id == id; });
            // A node deleted in the meantime has nothing to update, so its text is dropped without
            // an error.
            if (found == fresh.nodes.end()) return;
            // The call takes both texts at once, so the field that was not edited passes on the
            // stored value.
            library.canvasUpdateNode(id, label ? text : found->label, label ? found->content : text);
        });
        stack->addWidget(new PlanField(host_.model(), uiText(label ? "Label" : "Content"),
                                       label ? node.label : node.content, PlanField::Style::labeled, std::move(save),
                                       {}, content));
    }
    auto* remove = new StyledButton(ButtonKind::quiet, uiText("Delete node"), content);
    connect(remove, &StyledButton::clicked, this, [this, id] {
        confirm(uiText("Delete this node and its connections?"),
                [&](Library& library) { library.canvasRemoveNode(id); });
    });
    stack->addWidget(remove, 0, Qt::AlignLeft);
    return content;
}

// The first tap chooses the source, a tap on the same node lets it go, and a tap on another one
// connects the two.
void PlanningCanvas::tapNode(const std::string& id) {
    if (!source_) {
        source_ = id;
    } else if (*source_ == id) {
        source_.reset();
    } else {
        // Copied before the reset, which destroys the string.
        const std::string from = *source_;
        // Connect mode ends whether or not the library took the connection.
        source_.reset();
        host_.run([&](Library& library) {
            if (relationships_) library.canvasRelationAdd(host_.book().id, from, id);
            else library.canvasConnect(host_.book().id, from, id);
        });
    }
    // Needed even after run(): a refused connection brings no reload, and the hint and highlight
    // must still go.
    relayout();
}

// The translation is added to the stored point, not to the last live one, so it has to be the
// whole distance since the drag began. A node at (100, 40) moved by (-90, -20) would land at (10,
// 20) and is held at (32, 32). In map mode (790, 540) is likewise held at (768, 508).
void PlanningCanvas::dragNode(const std::string& id, QPointF translation) {
    const Node* node = nodeById(id);
    if (!node) return;
    QPointF at = node->point + translation;
    at.setX(std::max(at.x(), smallest));
    at.setY(std::max(at.y(), smallest));
    if (relationships_) {
        at.setX(std::min(at.x(), mapRight));
        at.setY(std::min(at.y(), mapBottom));
    }
    positions_[id] = at;
    relayout();
}

// Without a drag before it there is no live place, and nothing is saved.
void PlanningCanvas::dropNode(const std::string& id) {
    const auto live = positions_.find(id);
    if (live != positions_.end()) savePosition(id, live->second);
}

// A step counts from the stored point and is saved at once, without passing through positions_.
void PlanningCanvas::stepNode(const std::string& id, double dx, double dy) {
    if (const Node* node = nodeById(id)) savePosition(id, node->point + QPointF(dx, dy));
}

void PlanningCanvas::savePosition(const std::string& id, QPointF point) {
    host_.run([&](Library& library) {
        if (relationships_) library.castMapMoveEntry(host_.book().id, id, point.x(), point.y());
        else library.canvasUpdatePositions({quenbar::NodeMove{id, point.x(), point.y()}});
    });
    // Erased after the run, so the live place covers the node while the reload happens. If the
    // save failed, nodes_ still has the old point and the node goes back there.
    positions_.erase(id);
    relayout();
}
