/*
 * Turns the column set stored as JSON on the book row into an ordered list of columns, and writes
 * a changed set back. Loading yields an object even from missing or malformed text, so the readers
 * only have to check single members. The order is worked out on each call by merging the stored
 * order with the built-in and custom columns. Slugs for new column names are made here as well.
 */
#include "planning/matrix_columns.h"

#include <algorithm>
#include <unordered_set>

#include "store/queries.h"

namespace quenbar::matrix {
namespace {

constexpr size_t slug_limit = 32;

// Compares plain ASCII ranges, so the result does not depend on the locale and bytes of multi-byte
// characters never match.
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// One id of the order walk: the first candidate of that id, unless it was given already.
void ordered_column_step(const std::string& id, const std::vector<Column>& candidates,
                         std::unordered_set<std::string>& given, std::vector<Column>& out) {
    if (given.count(id)) return;
    const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const Column& c) { return c.id == id; });
    // An id in the stored order that no column has any more is skipped without an error.
    if (found == candidates.end()) return;
    given.insert(id);
    out.push_back(*found);
}

}  // namespace

const std::vector<Column>& built_in_columns() {
    static const std::vector<Column> columns = {
        {"index", "#"},          {"title", "Chapter"},     {"words", "Words"},          {"tension", "Tension"},
        {"status", "Status"},    {"pov", "POV"},           {"characters", "In scene"},  {"location", "Location"},
        {"storyDate", "Story day"}, {"synopsis", "Synopsis"}, {"threads", "Threads"},   {"notes", "Notes"},
    };
    return columns;
}

bool is_built_in(std::string_view id) {
    const auto& columns = built_in_columns();
    return std::any_of(columns.begin(), columns.end(), [&](const Column& c) { return c.id == id; });
}

nlohmann::json parse_object(const std::optional<std::string>& text) {
    if (!text) return nlohmann::json::object();
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so falls into the next check.
    auto value = nlohmann::json::parse(*text, nullptr, false);
    if (!value.is_object()) return nlohmann::json::object();
    return value;
}

// The replace handler puts a substitute character in place of invalid UTF-8, where the default
// handler would throw.
std::string compact_json(const nlohmann::json& value) {
    // Objects are kept in std::map order, which compares bytes as unsigned.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> string_elements(const nlohmann::json& set, const char* key) {
    std::vector<std::string> out;
    const auto found = set.find(key);
    if (found == set.end() || !found->is_array()) return out;
    for (const auto& element : *found)
        if (element.is_string()) out.push_back(element.get<std::string>());
    return out;
}

std::optional<Column> read_custom_column(const nlohmann::json& element) {
    if (!element.is_object()) return std::nullopt;
    const auto id = element.find("id");
    const auto label = element.find("label");
    if (id == element.end() || label == element.end() || !id->is_string() || !label->is_string()) return std::nullopt;
    return Column{id->get<std::string>(), label->get<std::string>()};
}

std::vector<Column> custom_columns(const nlohmann::json& set) {
    std::vector<Column> out;
    const auto found = set.find("custom");
    if (found == set.end() || !found->is_array()) return out;
    for (const auto& element : *found)
        if (auto column = read_custom_column(element)) out.push_back(std::move(*column));
    return out;
}

std::vector<Column> ordered_columns(const nlohmann::json& set) {
    // Built-in columns go first and the first match wins, so a custom column that reuses an id
    // such as "title" never displaces the built-in one.
    std::vector<Column> candidates = built_in_columns();
    for (auto& column : custom_columns(set)) candidates.push_back(std::move(column));
    std::unordered_set<std::string> given;
    std::vector<Column> out;
    // A stored order of notes, title, notes gives notes and title once each; the second loop then
    // adds index, words and the rest.
    for (const auto& id : string_elements(set, "order")) ordered_column_step(id, candidates, given, out);
    for (const auto& candidate : candidates) ordered_column_step(candidate.id, candidates, given, out);
    return out;
}

std::vector<std::string> ordered_custom_ids(const nlohmann::json& set) {
    std::vector<std::string> ids;
    for (const auto& column : ordered_columns(set))
        if (!is_built_in(column.id)) ids.push_back(column.id);
    return ids;
}

std::string column_slug(std::string_view name) {
    std::string slug;
    bool in_run = false;
    for (char c : name) {
        if (!is_ascii_alnum(c)) {
            in_run = false;
            continue;
        }
        // The hyphen is written only when a further run of letters or digits starts, so none
        // appears at either end here: "Plot Twist!" gives "plot-twist".
        if (!in_run && !slug.empty()) slug += '-';
        in_run = true;
        slug += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // The slug is pure ASCII at this point, so cutting by bytes cannot split a character.
    if (slug.size() > slug_limit) slug.resize(slug_limit);
    // A name without ASCII letters or digits leaves nothing, and "column" stands in.
    return slug.empty() ? "column" : slug;
}

nlohmann::json load_columns(store::Connection& connection, const std::string& book) {
    store::project_summary(connection, book);
    auto stored = store::read_one(connection, store::Cached{"SELECT matrix_columns FROM project WHERE id=?1"}, {book},
                                  [](const store::Row& row) { return row.optional_text(0); });
    // Covers both levels of optional: no row read, and a row whose column is null. Either one
    // becomes the empty object.
    return parse_object(stored ? *stored : std::nullopt);
}

// Replaces the whole stored text, so the caller must pass the complete set; a key left out of it
// is lost.
void store_columns(store::Connection& connection, const std::string& book, const nlohmann::json& set) {
    store::execute(connection, store::Cached{"UPDATE project SET matrix_columns=?2 WHERE id=?1"},
                   {book, compact_json(set)});
}

}  // namespace quenbar::matrix
