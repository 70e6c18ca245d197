#pragma once
// The four tool grids of a book (outline, characters, analysis, publishing): the
// tool catalogue behind them, the pins kept per book in project.pinned_tools, the
// tiles and pages built from both, and the header above an open tool.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::tool_grid {

inline constexpr std::size_t max_pins = 12;

// The grid's name: its case name, also the mode of its screen ids.
std::string grid_name(ToolGrid grid);
// One array of a grid's catalogue object: "known", "catalog", "featured" or "categories".
const nlohmann::json& grid_list(ToolGrid grid, std::string_view key);
// The grid's featured tool with this id, else its category tool, else null.
const nlohmann::json* find_tool(ToolGrid grid, std::string_view tool_id);

// Whether one entry of a stored pin array is a further valid pin, given those kept so far.
bool next_valid_pin(ToolGrid grid, const nlohmann::json& entry, const std::vector<std::string>& kept);

struct Pins {
    nlohmann::json object;         // every grid's stored pins; empty when nothing usable is stored
    std::vector<std::string> ids;  // the grid's valid pins, in stored order
};
// Fails with the storage error when the book has no row.
Pins load_pins(store::Connection& connection, const std::string& book_id, ToolGrid grid);

PinState pin_state(bool pinned, std::size_t pin_count);

// The tile of one catalogue entry; the pinned and featured sections suppress hints.
ToolTile tool_tiles(ToolGrid grid, const std::vector<std::string>& pins, bool english, const nlohmann::json& entry,
                    bool hints_suppressed);
// Appends the section only when it has tiles.
void push_section(std::vector<ToolSection>& sections, std::string title, bool featured, std::vector<ToolTile> tiles);

// The grid's page for a search text; the book must exist.
ToolGridContent grid_content(store::Connection& connection, const std::string& book_id, ToolGrid grid,
                             const std::string& search);

// The screen an id stands for: a catalogue screen, or a tool of a grid.
std::optional<Screen> grid_labels(const std::string& screen_id);
// Exactly one of the analyses that run without the writing AI.
bool local_analysis_ids(const std::string& screen_id);

// The library operations of the grids.
std::optional<ToolHeader> tool_header(store::Library& library, const std::string& book_id,
                                      const std::string& screen_id);
ToolGridContent tool_grid_view(store::Library& library, const std::string& book_id, ToolGrid grid,
                               const std::string& search);
ToolGridContent tool_grid_pin(store::Library& library, const std::string& book_id, ToolGrid grid,
                              const std::string& tool_id);

}  // namespace quenbar::tool_grid
