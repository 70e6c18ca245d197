// The character relation map: the story bible's characters on an 800 by 540 stage
// with typed relations between them, kept in the book's "__relmap__" document.

#include "planning/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "bible/bible.h"
#include "localization/localization.h"
#include "store/ids.h"
#include "planning/story_trackers.h"
#include "shared/text_helpers.h"

namespace quenbar::canvas {
namespace {

using json = nlohmann::json;

constexpr const char* document_name = "__relmap__";
constexpr double stage_width = 800, stage_height = 540, node_radius = 32;
// The circle shares the stage's centre. Its highest point is at y 75.6 (270 - 194.4), which leaves
// room for a node of radius 32.
constexpr double circle_x = 400, circle_y = 270, circle_radius = 194.4;

struct RelationKind {
    RelationshipType type;
    const char* id;
    const char* label;
    const char* color;
};

// The order sets the legend and the cycle of set_relation_kind. Neutral must stay last, because
// kind_index falls back to the last entry. The ids are stored in the document.
constexpr std::array<RelationKind, 6> relation_kinds{{
    {RelationshipType::allies, "allies", "Allies", "#10b981"},
    {RelationshipType::rivals, "rivals", "Rivals", "#ef4444"},
    {RelationshipType::family, "family", "Family", "#6366f1"},
    {RelationshipType::romantic, "romantic", "Romantic", "#ec4899"},
    {RelationshipType::mentor, "mentor", "Mentor", "#f59e0b"},
    {RelationshipType::neutral, "neutral", "Neutral", "#94a3b8"},
}};

// Must keep ten entries, since character_color_index returns 0 to 9 and is used as an index
// unchecked.
constexpr std::array<const char*, 10> character_palette{"#6366f1", "#f59e0b", "#10b981", "#ef4444", "#8b5cf6",
                                                        "#06b6d4", "#ec4899", "#84cc16", "#f97316", "#64748b"};

// Neutral for a missing or unknown kind.
size_t kind_index(const json& relation) {
    const std::string stored = story_trackers::text_member(relation, "type");
    for (size_t i = 0; i < relation_kinds.size(); ++i)
        if (stored == relation_kinds[i].id) return i;
    return relation_kinds.size() - 1;
}

// Names of up to 11 characters stay whole; a longer one keeps its first 11 and gains an ellipsis.
// `pos` is a byte offset that next_char leaves at the end of a character, so the cut never splits
// one.
std::string short_name(const std::string& name) {
    size_t pos = 0, count = 0;
    while (pos < name.size() && count < 11) {
        text_helpers::next_char(name, pos);
        ++count;
    }
    return pos < name.size() ? name.substr(0, pos) + "\u2026" : name;
}

std::string initial(const std::string& name) {
    if (name.empty()) return {};
    size_t pos = 0;
    const char32_t first = text_helpers::next_char(name, pos);
    // Full upper-casing: a sharp s gives "SS".
    icu::UnicodeString upper(static_cast<UChar32>(first));
    // The root locale keeps the result independent of the system language; Turkish rules, for
    // example, would give "i" a dotted capital.
    upper.toUpper(icu::Locale::getRoot());
    std::string out;
    upper.toUTF8String(out);
    return out;
}

// Any missing or mistyped level gives no value rather than an error, and the caller then uses the
// circle. Each axis is looked up on its own, so a place with only a valid x keeps that x.
std::optional<double> number_at(const json& positions, const std::string& entry_id, const char* axis) {
    if (!positions.is_object()) return std::nullopt;
    const auto place = positions.find(entry_id);
    if (place == positions.end() || !place->is_object()) return std::nullopt;
    const auto value = place->find(axis);
    if (value == place->end() || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

// Binds the shared tracker edit to this document. Edits that need no extra check leave `checks`
// empty.
void change(store::Library& library, const std::string& book_id, std::function<void(json&)> edit,
            std::function<void(store::Connection&)> checks = {},
            store::Transaction::Kind kind = store::Transaction::Kind::Immediate) {
    story_trackers::change_tracker(library, book_id, {document_name, kind, std::move(checks), std::move(edit)});
}

}  // namespace

// For "ab" the hash is 97 * 31 + 98 = 3105, which gives index 5. Unsigned arithmetic makes the
// overflow of long ids wrap in a defined way.
uint32_t character_color_index(const std::string& entry_id) {
    uint32_t h = 0;
    const auto add = [&h](uint32_t unit) { h = h * 31u + unit; };
    for (size_t pos = 0; pos < entry_id.size();) {
        const char32_t c = text_helpers::next_char(entry_id, pos);
        // Java hashes UTF-16 units, so a character above U+FFFF counts as its two surrogates:
        // U+1F600 adds 0xD83D and then 0xDE00.
        if (c >= 0x10000) {
            add(0xD800 + ((c - 0x10000) >> 10));
            add(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            add(c);
        }
    }
    const auto signed_h = static_cast<int32_t>(h);
    // The magnitude is taken in unsigned arithmetic because the lowest 32-bit integer has no
    // positive counterpart. Its magnitude of 2147483648 gives index 8.
    const uint32_t magnitude = signed_h < 0 ? uint32_t(0) - h : h;
    return magnitude % 10;
}

RelationshipMap relation_map(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const json document = story_trackers::load_tracker_entry(connection, book_id, document_name);
    std::vector<bible::StoredEntry> characters;
    for (auto& entry : bible::list_entries(connection, book_id))
        if (entry.type == EntryType::character) characters.push_back(std::move(entry));

    // `positions` is a reference to either this object or part of the document, so both must
    // outlive the loop.
    const json none = json::object();
    const json& positions = document.is_object() && document.contains("positions") ? document["positions"] : none;
    RelationshipMap map{.countLabel = "", .width = stage_width, .height = stage_height, .radius = node_radius};
    const size_t n = characters.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& entry = characters[i];
        // Spreads the characters evenly, starting at the top. Of four, the first falls at (400,
        // 75.6) and the second at (594.4, 270). An empty list never gets here, so n is not 0.
        // Adding a character shifts those without a stored position.
        const double angle = double(i) * 2 * std::numbers::pi / double(n) - std::numbers::pi / 2;
        map.nodes.push_back(RelNode{
            .entryId = entry.id, .name = entry.name, .shortName = short_name(entry.name),
            .initial = initial(entry.name), .color = character_palette[character_color_index(entry.id)],
            .x = number_at(positions, entry.id, "x").value_or(circle_x + circle_radius * std::cos(angle)),
            .y = number_at(positions, entry.id, "y").value_or(circle_y + circle_radius * std::sin(angle))});
    }
    // An end counts only if it is a string holding the id of a listed character. The contains test
    // must come first, because indexing a const JSON object with a missing key is undefined.
    const auto is_character = [&](const json& relation, const char* end) {
        if (!relation.is_object() || !relation.contains(end) || !relation[end].is_string()) return false;
        const auto& id = relation[end].get_ref<const std::string&>();
        return std::any_of(characters.begin(), characters.end(),
                           [&](const bible::StoredEntry& entry) { return entry.id == id; });
    };
    if (document.is_object())
        if (const auto edges = document.find("edges"); edges != document.end() && edges->is_array())
            for (const auto& relation : *edges) {
                // A relation with an end outside the list is left out of the map but stays in the
                // document.
                if (!is_character(relation, "from") || !is_character(relation, "to")) continue;
                const RelationKind& kind = relation_kinds[kind_index(relation)];
                map.edges.push_back(RelEdge{.id = story_trackers::text_member(relation, "id"),
                                            .from = relation["from"].get<std::string>(),
                                            .to = relation["to"].get<std::string>(), .kind = kind.type,
                                            .label = kind.label, .color = kind.color});
            }
    // Counts the relations shown, not those stored, so the label agrees with the picture.
    const size_t m = map.edges.size();
    map.countLabel = localization::format_count(n) + (n == 1 ? " character" : " characters") + " \u00b7 " +
                     localization::format_count(m) + (m == 1 ? " connection" : " connections");
    for (const auto& kind : relation_kinds) map.legend.push_back(RelLegend{.label = kind.label, .color = kind.color});
    if (n == 0)
        map.empty = EmptyState{.title = "No characters in Story Bible yet", .body = "Add characters there to see them here"};
    return map;
}

void add_relation(store::Library& library, const std::string& book_id, const std::string& from, const std::string& to) {
    // A character cannot be related to itself; the call ends without an error or a write.
    if (from == to) return;
    change(
        library, book_id,
        [&](json& document) {
            auto& edges = story_trackers::array_member(document, "edges");
            // A pair has at most one relation whichever way round it is given, so adding B to A
            // after A to B changes nothing.
            for (const auto& relation : edges) {
                const std::string a = story_trackers::text_member(relation, "from");
                const std::string b = story_trackers::text_member(relation, "to");
                // Requires real strings at both ends, so whatever text_member returns for a
                // malformed relation cannot pass for a match.
                const bool strings = relation.is_object() && relation.contains("from") && relation["from"].is_string() &&
                                     relation.contains("to") && relation["to"].is_string();
                if (strings && ((a == from && b == to) || (a == to && b == from))) return;
            }
            edges.push_back(json{{"id", store::new_id()}, {"from", from}, {"to", to}, {"type", "neutral"}});
        },
        [&](store::Connection& connection) {
            bible::character_exists(connection, book_id, from);
            bible::character_exists(connection, book_id, to);
        });
}

void set_relation_kind(store::Library& library, const std::string& book_id, const std::string& relation_id) {
    change(library, book_id, [&](json& document) {
        auto& edges = story_trackers::array_member(document, "edges");
        for (auto& relation : edges)
            if (story_trackers::has_id(relation, relation_id)) {
                // Steps to the next kind and wraps round: neutral, at index 5, goes to (5 + 1) % 6
                // = 0, allies. A missing or unknown kind counts as neutral and so also becomes
                // allies.
                relation["type"] = relation_kinds[(kind_index(relation) + 1) % relation_kinds.size()].id;
                return;
            }
        // Reached only when no relation has the id; throwing here abandons the edit.
        throw CoreError::not_found(item_gone);
    });
}

// Unlike set_relation_kind, an unknown id is no error: the list is rebuilt with the same
// relations.
void remove_relation(store::Library& library, const std::string& book_id, const std::string& relation_id) {
    change(library, book_id, [&](json& document) {
        auto& edges = story_trackers::array_member(document, "edges");
        json kept = json::array();
        for (auto& relation : edges)
            if (!story_trackers::has_id(relation, relation_id)) kept.push_back(std::move(relation));
        // The old elements that were kept have been moved from, so the whole list has to be
        // replaced.
        edges = std::move(kept);
    });
}

void set_relation_position(store::Library& library, const std::string& book_id, const std::string& entry_id, double x,
                           double y) {
    // Must come before the clamp, which would let NaN through.
    if (!std::isfinite(x) || !std::isfinite(y)) throw CoreError::refused(bad_position);
    // Keeps the whole node on the stage: x ends up within 32 to 768 and y within 32 to 508, so a
    // drop at x 790 is stored as 768.
    const double placed_x = std::clamp(x, node_radius, stage_width - node_radius);
    const double placed_y = std::clamp(y, node_radius, stage_height - node_radius);
    change(
        library, book_id,
        [&](json& document) {
            story_trackers::object_member(document, "positions")[entry_id] = json{{"x", placed_x}, {"y", placed_y}};
        },
        [&](store::Connection& connection) { bible::character_exists(connection, book_id, entry_id); },
        store::Transaction::Kind::Deferred);
}

// Empties the stored positions, so the next relation_map places every character on the circle
// again. Relations are untouched.
void save_relation_positions(store::Library& library, const std::string& book_id) {
    change(library, book_id, [](json& document) { document["positions"] = json::object(); });
}

}  // namespace quenbar::canvas
