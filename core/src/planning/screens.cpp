/*
 * Works out which screens each stage of a book shows, from a catalogue parsed out of embedded
 * JSON, a fixed table of four stages and the lists saved in the book's setting. load_layout reads
 * the saved lists, screen_entry picks the stage's ids or its defaults, and stage_screens looks
 * them up in the catalogue and drops those that cannot be shown. The catalogue and the stage table
 * are built on first use and then only read, so entries can be handed out by pointer. Damaged book
 * data falls back to defaults, while a fault in the built-in data throws a logic_error.
 */
#include "planning/screens.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "catalogs.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::screens {
namespace {

std::vector<ScreenEntry> parse_catalog() {
    try {
        // A missing member or one of the wrong type throws a json exception and ends up in the
        // catch below. Only "view" may be absent or of another type, which is why it is looked up
        // with find.
        const auto document = nlohmann::json::parse(embedded::screen_catalog());
        std::vector<ScreenEntry> entries;
        for (const auto& surface : document.at("surfaces")) {
            const auto view = surface.find("view");
            entries.push_back(ScreenEntry{
                .id = surface.at("id").get<std::string>(),
                .mode = surface.at("mode").get<std::string>(),
                .view = view != surface.end() && view->is_string() ? std::optional(view->get<std::string>())
                                                                    : std::nullopt,
                .label = surface.at("label").get<std::string>(),
                .section = surface.at("section").get<std::string>(),
                .group = surface.at("group").get<std::string>(),
                .requiresAi = surface.at("requires_ai").get<bool>(),
            });
        }
        return entries;
    } catch (const nlohmann::json::exception& error) {
        // The text is part of the program: a fault here is a fault of the build.
        throw std::logic_error(std::string("generated screen catalog: ") + error.what());
    }
}

const std::vector<ScreenEntry>& catalog() {
    // Parsed once, on the first call. The list is not changed afterwards, so pointers into it from
    // find_entry stay valid while the program runs.
    static const std::vector<ScreenEntry> entries = parse_catalog();
    return entries;
}

// One stage as built in. The key names the stage's list in the saved layouts, so changing it would
// cut books off from their stored rows; label and hint are plain display text.
struct StageDefinition {
    Stage stage;
    const char* key;
    const char* label;
    const char* hint;
    std::vector<const char*> screens;
    std::vector<RailPanel> rail;
    std::optional<RailPanel> open_panel;
};

const std::array<StageDefinition, 4>& stage_definitions() {
    using enum RailPanel;
    // Screen ids must equal the catalogue's ids exactly, the trailing colon of "write:" included,
    // or screen_label throws. The order of the stages matters too: stage_row takes the first one
    // that fits.
    static const std::array<StageDefinition, 4> stages{{
        {Stage::plan, "plan", "Plan", "Shape the story before you write it",
         {"outline:board", "outline:canvas", "story-bible:", "characters:", "outline:plot-threads", "outline:timeline"},
         {outline, bible, research, comments, copilot, continuity, tools}, outline},
        {Stage::draft, "draft", "Draft", "Write, with your outline and bible to hand",
         {"write:"},
         {outline, bible, research, comments, copilot, continuity, tools}, std::nullopt},
        {Stage::revise, "revise", "Revise", "See the whole book and fix what it shows you",
         {"write:", "outline:matrix", "analysis:ai-continuity", "analysis:analysis"},
         {continuity, comments, bible, research, history, copilot, tools}, continuity},
        {Stage::prepare, "prepare", "Prepare", "Get it ready to send out",
         {"publishing:home", "analysis:manuscript-health", "preview:", "publishing:export"},
         {continuity, comments, copilot, tools}, std::nullopt},
    }};
    return stages;
}

const StageDefinition& definition(Stage stage) {
    for (const auto& candidate : stage_definitions())
        if (candidate.stage == stage) return candidate;
    // Reached only with a value that has no row in the table, such as an enum member added without
    // its definition.
    throw std::logic_error("no definition for stage " + std::to_string(static_cast<int32_t>(stage)));
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The part before the first ":", or the whole id.
std::string_view mode_of(std::string_view screen_id) { return screen_id.substr(0, screen_id.find(':')); }

}  // namespace

std::vector<ScreenEntry> screen_catalog() { return catalog(); }

std::vector<StageLayout> screen_names() {
    std::vector<StageLayout> layouts;
    for (const auto& stage : stage_definitions())
        layouts.push_back(StageLayout{.stage = stage.stage,
                                      .label = stage.label,
                                      .hint = stage.hint,
                                      .screens = screen_label(stage.stage),
                                      .rail = stage.rail,
                                      .openPanel = stage.open_panel});
    return layouts;
}

std::vector<Screen> screen_label(Stage stage) {
    std::vector<Screen> screens;
    for (const char* id : definition(stage).screens) {
        const ScreenEntry* entry = find_entry(id);
        // A default id comes from the program's own table, so a missing entry is an error here,
        // while stage_screens skips unknown ids from a saved row.
        if (!entry) throw std::logic_error(std::string("default screen missing from the catalogue: ") + id);
        screens.push_back(to_screen(*entry));
    }
    return screens;
}

const ScreenEntry* find_entry(std::string_view id) {
    for (const auto& entry : catalog())
        if (entry.id == id) return &entry;
    return nullptr;
}

Screen to_screen(const ScreenEntry& entry) {
    return Screen{.id = entry.id, .mode = entry.mode, .view = entry.view, .label = entry.label,
                  .requiresAi = entry.requiresAi};
}

std::string stage_key(Stage stage) { return definition(stage).key; }

std::string stage_label(Stage stage) { return definition(stage).label; }

ScreenLayout load_layout(store::Connection& connection, const std::string& book_id) {
    // Called only for its failure when the book does not exist; the summary itself is not used.
    store::project_summary(connection, book_id);
    const auto stored = store::get_setting(connection, "screens:" + book_id);
    if (!stored) return {};
    // With exceptions turned off, broken JSON parses to a discarded value, which is not an object
    // and so gives the empty layout.
    const auto document = nlohmann::json::parse(*stored, nullptr, false);
    if (!document.is_object()) return {};
    ScreenLayout layout;
    for (const auto& [name, value] : document.items()) {
        if (!value.is_array()) continue;
        std::vector<std::string> ids;
        for (const auto& id : value) {
            // Stopping early leaves ids shorter than the array, and the size test below then drops
            // the whole list. A list of "write:", 5, "preview:" collects one id of three and is
            // ignored; an empty array passes as 0 of 0 and is kept.
            if (!id.is_string()) break;
            ids.push_back(id.get<std::string>());
        }
        if (ids.size() == value.size()) layout.emplace(name, std::move(ids));
    }
    return layout;
}

std::vector<std::string> screen_entry(const ScreenLayout& layout, Stage stage) {
    if (const auto stored = layout.find(stage_key(stage)); stored != layout.end()) return stored->second;
    std::vector<std::string> ids;
    for (const char* id : definition(stage).screens) ids.emplace_back(id);
    return ids;
}

ScreenRow stage_screens(const ScreenLayout& layout, Stage stage) {
    // customised reports that a list is stored, even when the fallback below ends up showing the
    // default screens.
    ScreenRow row{.screens = {}, .customised = layout.contains(stage_key(stage))};
    for (const auto& id : screen_entry(layout, stage)) {
        const ScreenEntry* entry = find_entry(id);
        // Skipped ids are left out of the row only; they stay in the layout and survive the next
        // save.
        if (entry && !entry->requiresAi) row.screens.push_back(to_screen(*entry));
    }
    // Covers a stored list that is empty as well as one whose screens were all filtered out.
    if (row.screens.empty())
        for (auto& screen : screen_label(stage))
            if (!screen.requiresAi) row.screens.push_back(std::move(screen));
    return row;
}

// Tries the least disruptive answer first: stay when the row has the screen or the stage's
// defaults share its mode, then the stage with this exact default id, then one with the same mode,
// else stay.
Stage stage_row(Stage stage, const std::vector<std::string>& row, const std::string& screen_id) {
    const std::string_view mode = mode_of(screen_id);
    const auto shows_mode = [&](Stage candidate) {
        const auto screens = screen_label(candidate);
        return std::any_of(screens.begin(), screens.end(), [&](const Screen& s) { return s.mode == mode; });
    };
    if (contains(row, screen_id) || shows_mode(stage)) return stage;
    // Exact ids go before modes so that "outline:matrix" can lead to Revise although Plan, earlier
    // in the table, has other outline screens. An id that two stages list, as "write:" is in Draft
    // and Revise, goes to the earlier one, Draft.
    for (const auto& candidate : stage_definitions())
        if (std::any_of(candidate.screens.begin(), candidate.screens.end(),
                        [&](const char* id) { return screen_id == id; }))
            return candidate.stage;
    for (const auto& candidate : stage_definitions())
        if (shows_mode(candidate.stage)) return candidate.stage;
    return stage;
}

std::string layout_json(const ScreenLayout& layout) {
    // Starting from an object makes an empty layout come out as {} rather than null.
    auto document = nlohmann::json::object();
    for (const auto& [name, ids] : layout) document[name] = ids;
    return document.dump();
}

}  // namespace quenbar::screens
