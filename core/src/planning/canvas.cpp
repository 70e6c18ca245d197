/*
 * Loads and edits the research canvas, whose nodes and edges are rows of two tables. Each public
 * operation that touches the store takes the library lock first and keeps it until it returns. The
 * constant table of kinds supplies labels and emoji on every load, whereas a node's colour is
 * copied into its row when it is added. Edits that find no matching row throw item_gone, and
 * operations on several rows run in a transaction that is committed only after its checks pass.
 */
#include "planning/canvas.h"

#include <array>
#include <cmath>

#include "store/ids.h"
#include "store/queries.h"
#include "shared/text_helpers.h"

namespace quenbar::canvas {
namespace {

struct Kind {
    CanvasNodeType type;
    const char* id;
    const char* label;
    const char* emoji;
    const char* color;
};

// The order must follow the values of CanvasNodeType, because kind_of uses them as indexes. The id
// is also what the type column stores, so changing one would turn existing nodes into ideas on
// load.
constexpr std::array<Kind, 6> kinds{{
    {CanvasNodeType::idea, "idea", "Idea", "\U0001F4A1", "#3b82f6"},
    {CanvasNodeType::character, "character", "Character", "\U0001F464", "#8b5cf6"},
    {CanvasNodeType::plot, "plot", "Plot", "\U0001F4D6", "#f59e0b"},
    {CanvasNodeType::research, "research", "Research", "\U0001F52C", "#10b981"},
    {CanvasNodeType::note, "note", "Note", "\U0001F4DD", "#6b7280"},
    {CanvasNodeType::question, "question", "Question", "\u2753", "#ef4444"},
}};

// The enum values must run from 1 to 6, so idea, at 1, lands on index 0. A value of 0 would wrap
// round to a huge index, and nothing here checks the range.
const Kind& kind_of(CanvasNodeType type) { return kinds[static_cast<size_t>(type) - 1]; }

// An unknown stored type reads as an idea, so such a row still loads.
CanvasNodeType type_of(const std::string& stored) {
    for (const auto& kind : kinds)
        if (stored == kind.id) return kind.type;
    return CanvasNodeType::idea;
}

// Counts characters, not bytes, and stops at the 181st, so a very long text costs no more than a
// slightly long one. Exactly 180 characters is not long.
bool is_long(const std::string& content) {
    size_t count = 0;
    for (size_t pos = 0; pos < content.size() && count <= 180;) {
        text_helpers::next_char(content, pos);
        ++count;
    }
    return count > 180;
}

// Refuses NaN and infinities only; finite coordinates of any size or sign pass.
void check_position(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) throw CoreError::refused(bad_position);
}

}  // namespace

CanvasNodeTypeInfo node_templates(CanvasNodeType type) {
    const Kind& kind = kind_of(type);
    return CanvasNodeTypeInfo{.nodeType = type, .id = kind.id, .label = kind.label, .emoji = kind.emoji,
                              .color = kind.color, .addTooltip = std::string("Add ") + kind.id + " node"};
}

CanvasBoard load_board(store::Library& library, const std::string& book_id) {
    // Held across both queries, so no other holder of the lock can change the board between
    // reading nodes and edges.
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::project_summary(connection, book_id);
    CanvasBoard board;
    for (const auto& kind : kinds) board.types.push_back(node_templates(kind.type));
    // The id breaks ties between nodes created in the same millisecond, which keeps the order
    // stable from load to load.
    board.nodes = store::collect_rows(
        connection, "SELECT id,type,label,content,color,x,y FROM canvas_node WHERE project_id=?1 ORDER BY created_at,id",
        {book_id}, [](const store::Row& row) {
            // Going through the table gives a node of unknown type a matching type, label and
            // emoji, while its colour still comes from the row.
            const Kind& kind = kind_of(type_of(row.text(1)));
            CanvasNode node{.id = row.text(0), .nodeType = kind.type, .typeLabel = kind.label, .emoji = kind.emoji,
                            .label = row.text(2), .content = row.text(3), .color = row.text(4), .x = row.real(5),
                            .y = row.real(6)};
            node.long_ = is_long(node.content);
            return node;
        });
    board.edges = store::collect_rows(
        connection, "SELECT id,source,target,label FROM canvas_edge WHERE project_id=?1 ORDER BY created_at,id",
        {book_id}, [](const store::Row& row) {
            return CanvasEdge{.id = row.text(0), .source = row.text(1), .target = row.text(2),
                              .label = row.optional_text(3)};
        });
    // Only the nodes decide whether the board shows its empty state.
    if (board.nodes.empty())
        board.empty = EmptyState{
            .title = "Research Canvas",
            .body = "Add nodes from the toolbar above. Connect nodes by dragging from one handle to another."};
    return board;
}

CanvasNode add_node(store::Library& library, const std::string& book_id, CanvasNodeType node_type, double x,
                    double y) {
    // Checked before the lock is taken, so a bad position costs no database work.
    check_position(x, y);
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::project_summary(connection, book_id);
    const Kind& kind = kind_of(node_type);
    const std::string id = store::new_id();
    // ?7 is bound once and used twice, so a new node's creation and update times are equal. Label
    // and content are not named and take the table's defaults.
    store::execute(connection,
                   "INSERT INTO canvas_node(id,project_id,type,color,x,y,created_at,updated_at) "
                   "VALUES(?1,?2,?3,?4,?5,?6,?7,?7)",
                   {id, book_id, kind.id, kind.color, x, y, store::now_ms()});
    return CanvasNode{.id = id, .nodeType = node_type, .typeLabel = kind.label, .emoji = kind.emoji, .label = "",
                      .content = "", .color = kind.color, .x = x, .y = y, .long_ = false};
}

void edit_node(store::Library& library, const std::string& node_id, const std::string& label,
               const std::string& content) {
    auto lock = library.lock();
    // Both texts are replaced together, so a caller changing one must pass the other's current
    // value. Zero changed rows means no node has this id.
    if (store::execute(lock.connection(), "UPDATE canvas_node SET label=?2,content=?3,updated_at=?4 WHERE id=?1",
                       {node_id, label, content, store::now_ms()}) == 0)
        throw CoreError::not_found(item_gone);
}

void move_node(store::Library& library, const std::vector<NodeMove>& moves) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // Makes the batch all or nothing: if the third of three moves has a bad position or a missing
    // node, the throw skips the commit and the first two are not kept either.
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    for (const auto& move : moves) {
        check_position(move.x, move.y);
        if (store::execute(connection, "UPDATE canvas_node SET x=?2,y=?3,updated_at=?4 WHERE id=?1",
                           {move.id, move.x, move.y, store::now_ms()}) == 0)
            throw CoreError::not_found(item_gone);
    }
    transaction.commit();
}

std::optional<CanvasEdge> connect_nodes(store::Library& library, const std::string& book_id, const std::string& source,
                                        const std::string& target) {
    // No value means nothing was added, either because a node was joined to itself, as here, or
    // because the edge already exists. The check also guarantees two different ids for the count
    // below.
    if (source == target) return std::nullopt;
    auto lock = library.lock();
    auto& connection = lock.connection();
    // An immediate transaction takes the write lock before the count is read, so neither node can
    // vanish between the check and the insert.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    const auto count = store::read_one(connection,
                                       "SELECT COUNT(*) FROM canvas_node WHERE project_id=?1 AND id IN(?2,?3)",
                                       {book_id, source, target}, [](const store::Row& row) { return row.integer(0); });
    // Two distinct ids must match two rows of this book. A deleted node or one from another book
    // brings the count to 1 or 0.
    if (count.value_or(0) != 2) throw CoreError::not_found(item_gone);
    const std::string id = store::new_id();
    // Inserts only if this direction is not there yet. An edge from A to B blocks a second one
    // from A to B, but not one from B to A.
    const int added = store::execute(
        connection,
        "INSERT INTO canvas_edge(id,project_id,source,target,created_at) SELECT ?1,?2,?3,?4,?5 WHERE NOT "
        "EXISTS(SELECT 1 FROM canvas_edge WHERE project_id=?2 AND source=?3 AND target=?4)",
        {id, book_id, source, target, store::now_ms()});
    transaction.commit();
    if (added == 0) return std::nullopt;
    return CanvasEdge{.id = id, .source = source, .target = target, .label = std::nullopt};
}

void delete_edge(store::Library& library, const std::string& edge_id) {
    auto lock = library.lock();
    // Zero deleted rows means the edge had already gone, so a repeated delete throws.
    if (store::execute(lock.connection(), "DELETE FROM canvas_edge WHERE id=?1", {edge_id}) == 0)
        throw CoreError::not_found(item_gone);
}

void delete_node(store::Library& library, const std::string& node_id) {
    auto lock = library.lock();
    if (store::execute(lock.connection(), "DELETE FROM canvas_node WHERE id=?1", {node_id}) == 0)
        throw CoreError::not_found(item_gone);
}

}  // namespace quenbar::canvas
