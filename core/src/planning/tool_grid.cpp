/*
 * Reads the embedded tool catalogue and turns its entries into tiles, pin states and screens. The
 * name of a grid ties everything together: it is the key of the grid's object in the catalogue and
 * the part of a screen id before the colon. Lookups return references into the one parsed document
 * instead of copies. Stored pins are validated here entry by entry, while loading and saving them
 * is left to the caller.
 */
#include "planning/tool_grid.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "planning/screens.h"
#include "catalogs.h"

namespace quenbar::tool_grid {
namespace {

// Parsed on the first call and kept until the program ends, so the references and pointers handed
// out by grid_list and find_tool stay valid. Initialisation of a local static is thread-safe.
const nlohmann::json& catalog() {
    static const nlohmann::json document = [] {
        try {
            return nlohmann::json::parse(embedded::tool_catalog());
        } catch (const nlohmann::json::exception& error) {
            // The text is part of the program: a fault here is a fault of the build.
            throw std::logic_error(std::string("web tool catalogs: ") + error.what());
        }
    }();
    return document;
}

// A missing member and one that is no string both give none, which leaves a tile's optional
// description or badge unset instead of empty.
std::optional<std::string> string_member(const nlohmann::json& entry, const char* key) {
    if (!entry.is_object()) return std::nullopt;
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Inverts grid_name by trying each grid, so the names are spelled in one place only. The match is
// exact, including case.
std::optional<ToolGrid> grid_named(std::string_view name) {
    for (ToolGrid grid : {ToolGrid::outline, ToolGrid::characters, ToolGrid::analysis, ToolGrid::publishing})
        if (grid_name(grid) == name) return grid;
    return std::nullopt;
}

// Tools that read English word lists, and so cannot judge other manuscripts.
bool english_only(std::string_view id) {
    static constexpr std::array<std::string_view, 6> ids{"cliches",        "readability",    "filler-words",
                                                         "adverb-scanner", "cliche-detector", "sentence-starters"};
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::string grid_name(ToolGrid grid) {
    switch (grid) {
        case ToolGrid::outline: return "outline";
        case ToolGrid::characters: return "characters";
        case ToolGrid::analysis: return "analysis";
        case ToolGrid::publishing: return "publishing";
    }
    // Reached only by a value outside the enumeration, such as a bad integer cast.
    throw std::logic_error("unknown tool grid " + std::to_string(static_cast<int32_t>(grid)));
}

// An absent grid or key throws from at(); a member of another type is reported here, so callers
// can loop without checking.
const nlohmann::json& grid_list(ToolGrid grid, std::string_view key) {
    const auto& list = catalog().at(grid_name(grid)).at(std::string(key));
    if (!list.is_array()) throw std::logic_error("tool catalogue member is no array: " + std::string(key));
    return list;
}

// An entry without a string id yields none, which equals no tool_id, not even an empty one.
const nlohmann::json* find_tool(ToolGrid grid, std::string_view tool_id) {
    for (const char* key : {"featured", "catalog"})
        for (const auto& entry : grid_list(grid, key))
            if (string_member(entry, "id") == tool_id) return &entry;
    return nullptr;
}

bool next_valid_pin(ToolGrid grid, const nlohmann::json& entry, const std::vector<std::string>& kept) {
    // Must come first, because get_ref throws on a value that is no string.
    if (!entry.is_string()) return false;
    const auto& id = entry.get_ref<const std::string&>();
    if (std::find(kept.begin(), kept.end(), id) != kept.end()) return false;
    // An id is accepted as a tool of this grid, as a screen, or below through the "known" list. A
    // pin accepted in the last two ways may have no tool entry, yet it still counts towards the
    // limit.
    if (find_tool(grid, id) || screens::find_entry(grid_name(grid) + ":" + id)) return true;
    const auto& known = grid_list(grid, "known");
    return std::find(known.begin(), known.end(), entry) != known.end();
}

PinState pin_state(bool pinned, std::size_t pin_count) {
    // Decided before the limit is looked at: with 12 pins a pinned tool can still be unpinned,
    // while an unpinned one is disabled. The tooltip spells out the number, so it has to change
    // together with max_pins.
    if (pinned) return PinState{.pinned = true, .label = "Pinned", .tooltip = "Unpin", .enabled = true};
    if (pin_count < max_pins) return PinState{.pinned = false, .label = "Pin", .tooltip = "Pin", .enabled = true};
    return PinState{.pinned = false, .label = "Pin", .tooltip = "Pin limit reached (12)", .enabled = false};
}

ToolTile tool_tiles(ToolGrid grid, const std::vector<std::string>& pins, bool english, const nlohmann::json& entry,
                    bool hints_suppressed) {
    ToolTile tile;
    tile.id = string_member(entry, "id").value_or("");
    tile.screenId = grid_name(grid) + ":" + tile.id;
    tile.label = string_member(entry, "label").value_or("");
    tile.description = string_member(entry, "description");
    tile.badge = string_member(entry, "badge");
    tile.pinned = std::find(pins.begin(), pins.end(), tile.id) != pins.end();
    const bool outline = grid == ToolGrid::outline;
    // Outside the outline grid every tile gets the hint unless it is suppressed; in the outline
    // only length-balance does.
    if (!hints_suppressed && (!outline || tile.id == "length-balance")) tile.hint = "Instant";
    // The outline grid has no pins, so its tiles carry no pin tooltip.
    if (!outline) tile.pinTooltip = pin_state(tile.pinned, pins.size()).tooltip;
    if (!english && english_only(tile.id)) tile.unavailable = "This tool currently supports English manuscripts only.";
    return tile;
}

void push_section(std::vector<ToolSection>& sections, std::string title, bool featured, std::vector<ToolTile> tiles) {
    // Dropping empty sections here is what lets grid_content take an empty section list to mean
    // that nothing matched.
    if (tiles.empty()) return;
    sections.push_back(ToolSection{.title = std::move(title), .featured = featured, .tiles = std::move(tiles)});
}

std::optional<Screen> grid_labels(const std::string& screen_id) {
    // Screens win over tools: an id known to both gets its label and its AI flag from the screen
    // entry.
    if (const ScreenEntry* entry = screens::find_entry(screen_id)) return screens::to_screen(*entry);
    // Splits at the first colon only: "analysis:pacing" becomes the analysis grid and the tool
    // "pacing", and later colons stay in the tool id.
    const auto colon = screen_id.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto grid = grid_named(std::string_view(screen_id).substr(0, colon));
    if (!grid) return std::nullopt;
    const std::string tool_id = screen_id.substr(colon + 1);
    const nlohmann::json* tool = find_tool(*grid, tool_id);
    if (!tool) return std::nullopt;
    return Screen{.id = screen_id, .mode = grid_name(*grid), .view = tool_id,
                  .label = string_member(*tool, "label").value_or(""), .requiresAi = false};
}

bool local_analysis_ids(const std::string& screen_id) {
    // Ids are complete, with their grid prefix. The array size must equal the number of ids: a
    // larger size would pad the list with empty strings, and an empty screen id would then match.
    static constexpr std::array<std::string_view, 25> ids{
        "analysis:adverb-scanner",  "analysis:dialogue",         "analysis:dialogue-tags",
        "analysis:difficulty",      "analysis:filler-words",     "analysis:lines",
        "analysis:narrative-distance", "analysis:opening-lines", "analysis:pacing",
        "analysis:para-length",     "analysis:passive",          "analysis:prose-rhythm",
        "analysis:readability",     "analysis:reading-time",     "analysis:repetition",
        "analysis:rhetorical",      "analysis:sensory",          "analysis:sentence-starters",
        "analysis:sentences",       "analysis:show-tell",        "analysis:velocity",
        "analysis:vocab-complexity", "analysis:vocabulary",      "analysis:words",
        "publishing:word-cloud"};
    return std::find(ids.begin(), ids.end(), screen_id) != ids.end();
}

}  // namespace quenbar::tool_grid
