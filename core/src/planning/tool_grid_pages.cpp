// The pins of a book, the grid page built from them, the header of an open tool and
// pinning itself.

#include <algorithm>
#include <stdexcept>

#include "store/queries.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "planning/tool_grid.h"

namespace quenbar::tool_grid {
namespace {

// The fixed wording of one grid, shared by its page and by the header of its tools.
struct GridTexts {
    const char* heading;  // also the label of the way back from a tool
    const char* featured_title;
    const char* subheading;
    const char* home_screen_id;
};

// The home screen ids are not uniform: analysis uses "analysis:analysis" where the others end in
// "home", so they cannot be derived from the grid name.
GridTexts grid_texts(ToolGrid grid) {
    switch (grid) {
        case ToolGrid::outline:
            return {"Outline", "Start here",
                    "Plan the story before and while you write it: boards, structure, tension, and scene work.",
                    "outline:home"};
        case ToolGrid::characters:
            return {"Characters", "Core",
                    "Everything about the people in your story: who they are, what they want, and how they sound.",
                    "characters:home"};
        case ToolGrid::analysis:
            return {"Analysis", "Deep reads",
                    "Every tool for understanding your manuscript. Results are saved, so re-opening an analysis is "
                    "free.",
                    "analysis:analysis"};
        case ToolGrid::publishing:
            return {"Publishing", "Essentials",
                    "From finished draft to submission-ready: pitch materials, market fit, and final checks.",
                    "publishing:home"};
    }
    throw std::logic_error("unknown tool grid " + std::to_string(static_cast<int32_t>(grid)));
}

// Gives an empty string for a missing or non-string member. Empty text matches only a blank
// search, so such an entry drops out once something is typed.
std::string text_member(const nlohmann::json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The tag's primary part ("en" of "en-GB" or "EN_us") names English.
bool is_english(const std::string& language) {
    // Without a separator, find_first_of returns npos and the whole tag is taken. The length test
    // keeps out longer codes such as "eng", and setting bit 0x20 lowers an ASCII letter.
    const std::string primary = language.substr(0, language.find_first_of("-_"));
    return primary.size() == 2 && (primary[0] | 0x20) == 'e' && (primary[1] | 0x20) == 'n';
}

}  // namespace

// Reads the stored pins leniently: NULL, malformed JSON or a value of the wrong type means no pins
// instead of an error. The whole object is returned beside this grid's ids so that tool_grid_pin
// can write the other grids back.
Pins load_pins(store::Connection& connection, const std::string& book_id, ToolGrid grid) {
    // The result is nested: the outer optional is empty when there is no such row, the inner one
    // when the column is NULL.
    const auto stored = store::read_one(connection, "SELECT pinned_tools FROM project WHERE id=?1", {book_id},
                                        [](const store::Row& row) { return row.optional_text(0); });
    if (!stored) throw error_from_database_value("Query returned no rows");
    Pins pins{.object = nlohmann::json::object(), .ids = {}};
    if (*stored) {
        // With exceptions turned off, bad text parses to a discarded value. That is no object, so
        // the empty default stays.
        auto object = nlohmann::json::parse(**stored, nullptr, false);
        if (object.is_object()) pins.object = std::move(object);
    }
    const auto array = pins.object.find(grid_name(grid));
    if (array == pins.object.end() || !array->is_array()) return pins;
    for (const auto& entry : *array) {
        // The limit counts accepted pins only, so invalid or repeated entries take no room from
        // later ones.
        if (pins.ids.size() == max_pins) break;
        if (next_valid_pin(grid, entry, pins.ids)) pins.ids.push_back(entry.get<std::string>());
    }
    return pins;
}

// Sections come in a fixed order: pinned, featured, then the categories as the catalogue lists
// them. A pinned tool appears under Pinned and again in its usual section.
ToolGridContent grid_content(store::Connection& connection, const std::string& book_id, ToolGrid grid,
                             const std::string& search) {
    const ProjectSummary book = store::project_summary(connection, book_id);
    const Pins pins = load_pins(connection, book_id, grid);
    const std::string query(text_helpers::trim_white_space(search));
    const std::string wanted = text::to_lower(query);
    // A blank search leaves an empty needle, which is found in every text, so the full page is
    // shown.
    const auto matches = [&](const std::string& text) {
        return text::to_lower(text).find(wanted) != std::string::npos;
    };
    const bool english = is_english(book.manuscriptLanguage);
    const GridTexts texts = grid_texts(grid);

    std::vector<ToolSection> sections;
    if (grid != ToolGrid::outline) {
        std::vector<ToolTile> tiles;
        for (const auto& id : pins.ids) {
            // A valid pin without a tool entry gets no tile but stays in pins.ids, and so still
            // counts when the tiles work out their pin tooltips.
            const nlohmann::json* tool = find_tool(grid, id);
            if (tool && matches(text_member(*tool, "label")))
                tiles.push_back(tool_tiles(grid, pins.ids, english, *tool, true));
        }
        push_section(sections, "Pinned", false, std::move(tiles));
    }
    std::vector<ToolTile> featured;
    // Featured tools also match on their description; pinned and category tools match on the label
    // alone.
    for (const auto& tool : grid_list(grid, "featured"))
        if (matches(text_member(tool, "label")) || matches(text_member(tool, "description")))
            featured.push_back(tool_tiles(grid, pins.ids, english, tool, true));
    push_section(sections, texts.featured_title, true, std::move(featured));
    for (const auto& category : grid_list(grid, "categories")) {
        const std::string name = category.is_string() ? category.get<std::string>() : std::string();
        // A search that matches the category's name keeps all of its tools; otherwise each tool
        // has to match by its own label.
        const bool whole_section = matches(name);
        std::vector<ToolTile> tiles;
        for (const auto& tool : grid_list(grid, "catalog"))
            if (text_member(tool, "category") == name && (whole_section || matches(text_member(tool, "label"))))
                tiles.push_back(tool_tiles(grid, pins.ids, english, tool, false));
        push_section(sections, name, false, std::move(tiles));
    }

    ToolGridContent content{.grid = grid, .heading = texts.heading, .subheading = texts.subheading,
                            .sections = std::move(sections), .empty = std::nullopt,
                            .pinsEnabled = grid != ToolGrid::outline};
    // Quotes the search trimmed but in the case it was typed, not the lowered form used for
    // matching.
    if (content.sections.empty()) content.empty = "No tools match \"" + query + "\".";
    return content;
}

std::optional<ToolHeader> tool_header(store::Library& library, const std::string& book_id,
                                      const std::string& screen_id) {
    const auto colon = screen_id.find(':');
    // An id without a colon, or with nothing after it, names no tool.
    if (colon == std::string::npos || colon + 1 == screen_id.size()) return std::nullopt;
    const std::string prefix = screen_id.substr(0, colon);
    const std::string tool_id = screen_id.substr(colon + 1);
    for (ToolGrid grid : {ToolGrid::outline, ToolGrid::characters, ToolGrid::analysis, ToolGrid::publishing}) {
        if (grid_name(grid) != prefix) continue;
        const GridTexts texts = grid_texts(grid);
        // The home screen of a grid is a page and not a tool, so it has no header. Both forms are
        // tested because the analysis home does not end in "home".
        if (screen_id == texts.home_screen_id || tool_id == "home") return std::nullopt;
        const nlohmann::json* tool = find_tool(grid, tool_id);
        if (!tool) return std::nullopt;
        // The lock is held only while the pins are read and is released when the lambda returns.
        // This runs for the outline too, so a missing book fails there as well.
        const auto pins = [&] {
            auto lock = library.lock();
            return load_pins(lock.connection(), book_id, grid).ids;
        }();
        ToolHeader header{.grid = grid, .toolId = tool_id, .backLabel = texts.heading,
                          .backScreenId = texts.home_screen_id, .label = text_member(*tool, "label"),
                          .pin = std::nullopt};
        // The outline header keeps an empty pin, since tools of that grid cannot be pinned.
        if (grid != ToolGrid::outline)
            header.pin = pin_state(std::find(pins.begin(), pins.end(), tool_id) != pins.end(), pins.size());
        return header;
    }
    return std::nullopt;
}

ToolGridContent tool_grid_view(store::Library& library, const std::string& book_id, ToolGrid grid,
                               const std::string& search) {
    auto lock = library.lock();
    return grid_content(lock.connection(), book_id, grid, search);
}

// Toggles a pin and returns the rebuilt page. With 12 pins stored, a pinned tool is removed and 11
// are saved, while a further tool is refused and nothing is written.
ToolGridContent tool_grid_pin(store::Library& library, const std::string& book_id, ToolGrid grid,
                              const std::string& tool_id) {
    // Both refusals depend only on the arguments and the catalogue, so they come before the lock
    // is taken.
    if (grid == ToolGrid::outline) throw CoreError::refused("Invalid tab");
    if (!find_tool(grid, tool_id)) throw CoreError::refused("Unknown tool id");
    auto lock = library.lock();
    auto& connection = lock.connection();
    // An immediate transaction takes SQLite's write lock at the start, so no other writer can
    // change the pins between reading them and saving the new list.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    Pins pins = load_pins(connection, book_id, grid);
    // Erasing reports how many ids it removed. Zero means the tool was not pinned, so this call is
    // meant to add it at the end.
    if (std::erase(pins.ids, tool_id) == 0) {
        if (pins.ids.size() >= max_pins) throw CoreError::refused("You can pin at most 12 tools per tab");
        pins.ids.push_back(tool_id);
    }
    // The three grids with pins always have an array, so a later reader finds one.
    for (const char* name : {"analysis", "characters", "publishing"})
        if (!pins.object.contains(name) || !pins.object[name].is_array()) pins.object[name] = nlohmann::json::array();
    // Stores the validated list, so invalid, repeated or surplus entries that load_pins skipped
    // vanish from this grid with the first change. Usable arrays of the other grids are written
    // back untouched.
    pins.object[grid_name(grid)] = pins.ids;
    store::execute(connection, "UPDATE project SET pinned_tools=?2 WHERE id=?1", {book_id, pins.object.dump()});
    transaction.commit();
    // The page is rebuilt under the same lock, after the commit, and with a blank search, so it
    // shows every section whatever the user had typed.
    return grid_content(connection, book_id, grid, "");
}

}  // namespace quenbar::tool_grid
