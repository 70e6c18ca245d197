#pragma once
// A book's research canvas of typed nodes joined by directed edges, and the
// relation map that places the story bible's characters on a fixed stage.

#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::canvas {

inline constexpr const char* item_gone = "That item is no longer on this canvas.";
inline constexpr const char* bad_position = "Choose a position on the canvas.";

// The fixed entry of one node kind.
CanvasNodeTypeInfo node_templates(CanvasNodeType type);

CanvasBoard load_board(store::Library& library, const std::string& book_id);
CanvasNode add_node(store::Library& library, const std::string& book_id, CanvasNodeType node_type, double x, double y);
void edit_node(store::Library& library, const std::string& node_id, const std::string& label,
               const std::string& content);
void move_node(store::Library& library, const std::vector<NodeMove>& moves);
std::optional<CanvasEdge> connect_nodes(store::Library& library, const std::string& book_id, const std::string& source,
                                        const std::string& target);
void delete_edge(store::Library& library, const std::string& edge_id);
void delete_node(store::Library& library, const std::string& node_id);

// The palette index of a character: the Java-style string hash of its id, modulo 10.
uint32_t character_color_index(const std::string& entry_id);

RelationshipMap relation_map(store::Library& library, const std::string& book_id);
void add_relation(store::Library& library, const std::string& book_id, const std::string& from, const std::string& to);
void set_relation_kind(store::Library& library, const std::string& book_id, const std::string& relation_id);
void remove_relation(store::Library& library, const std::string& book_id, const std::string& relation_id);
void set_relation_position(store::Library& library, const std::string& book_id, const std::string& entry_id, double x,
                           double y);
void save_relation_positions(store::Library& library, const std::string& book_id);

}  // namespace quenbar::canvas
