/*
 * Holds the tables that pair each JSON key of a book document with its database column, and checks
 * a document against them. The column tables feed the collection table, and the link table refers
 * to collections by their index there. A check starts with the schema number, goes on to the book
 * and then to each item of each collection, and ends with the links, once every id is known. The
 * first broken rule ends it and its message is returned; no exception is used for a bad document.
 * The text and fingerprint functions turn a document into the form in which two copies can be
 * compared.
 */
#include "account/cloud/cloud_document.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>

#include "editorial/input_hash.h"
#include "planning/revision_plan.h"

namespace quenbar::cloud_document {

namespace {

using enum Kind;

// Each row gives the JSON key, the table column, the kind of value and whether null is allowed.
// Nullable excuses a null, not a missing key; only the revision plan may be left out.
constexpr std::array book = {
    Column{"title", "title", Text, false},
    Column{"description", "description", Text, true},
    Column{"genre", "genre", Text, true},
    Column{"manuscriptLanguage", "manuscript_language", Text, false},
    Column{"aiOutputLanguage", "ai_output_language", Text, true},
    Column{"targetWordCount", "target_word_count", Integer, true},
    Column{"phase", "phase", Text, true},
    Column{"matrixColumns", "matrix_columns", Object, true},
    Column{"revisionPlan", "revision_plan", RevisionPlan, false},
};

// Key and column can differ, as with "content" and content_html or "order" and position, so a
// renamed column must not change the key that existing documents carry.
constexpr std::array chapters = {
    Column{"title", "title", Text, false},
    Column{"content", "content_html", Text, false},
    Column{"order", "position", Integer, false},
    Column{"notes", "notes", Text, true},
    Column{"summary", "summary", Text, true},
    Column{"status", "status", Text, false},
    Column{"act", "act", Integer, false},
    Column{"researchLinks", "research_links", List, false},
    Column{"matrixFields", "matrix_fields", Object, false},
    Column{"targetWordCount", "target_word_count", Integer, true},
};

constexpr std::array bible_entries = {
    Column{"type", "type", Text, false},
    Column{"name", "name", Text, false},
    Column{"data", "data", Object, false},
};

constexpr std::array threads = {
    Column{"title", "title", Text, false},
    Column{"description", "description", Text, true},
    Column{"status", "status", Text, false},
    Column{"openedAt", "opened_at", Text, true},
    Column{"resolvedAt", "resolved_at", Text, true},
    Column{"color", "color", Text, false},
    Column{"order", "position", Integer, false},
};

// chapterId may be null here, for a card tied to no chapter; the link check passes over such a
// null.
constexpr std::array outline = {
    Column{"title", "title", Text, false},
    Column{"summary", "summary", Text, true},
    Column{"povCharacter", "pov_character", Text, true},
    Column{"location", "location", Text, true},
    Column{"tags", "tags", TextList, false},
    Column{"storyDate", "story_date", Text, true},
    Column{"order", "position", Integer, false},
    Column{"chapterId", "chapter_id", Text, true},
};

constexpr std::array thread_links = {
    Column{"chapterId", "chapter_id", Text, false},
    Column{"threadId", "thread_id", Text, false},
    Column{"note", "note", Text, true},
};

// Positions and sizes take whole numbers as well as reals, while an Integer column refuses a real
// such as 2.0.
constexpr std::array canvas_nodes = {
    Column{"type", "type", Text, false},
    Column{"label", "label", Text, false},
    Column{"content", "content", Text, false},
    Column{"color", "color", Text, false},
    Column{"x", "x", Number, false},
    Column{"y", "y", Number, false},
    Column{"width", "width", Number, true},
    Column{"height", "height", Number, true},
};

constexpr std::array canvas_edges = {
    Column{"source", "source", Text, false},
    Column{"target", "target", Text, false},
    Column{"label", "label", Text, true},
    Column{"type", "type", Text, false},
};

// Shared by the six collections whose table has its own project_id; thread links are selected
// through their chapter instead.
constexpr const char* of_book = "project_id=?1";

// The order is part of the contract: all_links below names these entries by index, so inserting or
// moving one means renumbering the links. The two flags are created_at and updated_at, in that
// order.
const std::array<Collection, 7> all_collections = {
    Collection{"chapters", "chapter", of_book, true, true, chapters},
    Collection{"bibleEntries", "story_bible_entry", of_book, true, true, bible_entries},
    Collection{"threads", "plot_thread", of_book, true, true, threads},
    Collection{"outline", "outline_card", of_book, false, false, outline},
    Collection{"threadLinks", "chapter_thread_link", "chapter_id IN (SELECT id FROM chapter WHERE project_id=?1)", true,
               false, thread_links},
    Collection{"canvasNodes", "canvas_node", of_book, true, true, canvas_nodes},
    Collection{"canvasEdges", "canvas_edge", of_book, true, false, canvas_edges},
};

// Read as from, key, to: {4, "threadId", 2} says that the threadId of a thread link (4) must be
// the id of an item in threads (2).
constexpr std::array all_links = {
    Link{3, "chapterId", 0}, Link{4, "chapterId", 0}, Link{4, "threadId", 2},
    Link{6, "source", 5},    Link{6, "target", 5},
};

bool valid_id(const nlohmann::json& value) {
    return value.is_string() && valid_identifier(value.get_ref<const std::string&>());
}

// Tests the JSON type and, for integers, the range; null fits none of the plain kinds, so the
// caller deals with nullable columns first.
bool fits(const nlohmann::json& value, Kind kind) {
    switch (kind) {
    case Text:
        return value.is_string();
    case Integer:
        // Unsigned values are tested first because is_number_integer is true for them too. Read as
        // int64_t, 18446744073709551615 would wrap to -1 and pass the range check below.
        if (value.is_number_unsigned()) return value.get<uint64_t>() <= INT32_MAX;
        if (value.is_number_integer()) {
            const auto n = value.get<int64_t>();
            return n >= INT32_MIN && n <= INT32_MAX;
        }
        return false;
    case Number:
        return value.is_number();
    case Object:
        return value.is_object();
    case List:
        return value.is_array();
    case TextList:
        // An empty list passes, since all_of is true when there is nothing to test.
        return value.is_array() &&
               std::all_of(value.begin(), value.end(), [](const nlohmann::json& e) { return e.is_string(); });
    case RevisionPlan:
        return valid_revision_plan(value);
    }
    // Every enumerator returns above, so this is reached only by a value outside the enum.
    return false;
}

}  // namespace

std::span<const Column> book_columns() { return book; }
std::span<const Collection> collections() { return all_collections; }
std::span<const Link> links() { return all_links; }

// Compares bytes against fixed ASCII ranges, so the result doesn't depend on the locale and any
// byte of a multi-byte UTF-8 character is refused.
bool valid_identifier(std::string_view id) {
    if (id.empty() || id.size() > 128) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// These are also the kinds in which renamed_copy looks for old ids, so a new JSON-valued kind has
// to be added here.
bool is_json_kind(Kind kind) { return kind == Object || kind == List || kind == TextList || kind == RevisionPlan; }

bool valid_revision_plan(const nlohmann::json& value) { return revision_plan::is_valid_plan(value); }

// On success the error is null and the id is filled in; on failure the id is empty and the error
// points to a string literal, which needs no freeing. Members that no column names are ignored.
ItemCheck check_item(const nlohmann::json& item, std::span<const Column> columns) {
    if (!item.is_object()) return {{}, "Invalid book or item identifier"};
    const auto id = item.find("id");
    if (id == item.end() || !valid_id(*id)) return {{}, "Invalid book or item identifier"};
    for (const Column& column : columns) {
        const auto member = item.find(column.key);
        if (column.kind == RevisionPlan) {
            // An absent plan is accepted, but one that is present must pass the plan check,
            // whatever the column's nullable flag says.
            if (member != item.end() && !valid_revision_plan(*member)) return {{}, "Unsupported revision plan"};
            continue;
        }
        if (member == item.end()) return {{}, "Incomplete book data"};
        if (member->is_null() && column.nullable) continue;
        if (!fits(*member, column.kind)) return {{}, "Unsupported book field value"};
    }
    return {id->get<std::string>(), nullptr};
}

std::optional<std::string> validate(const nlohmann::json& document) {
    // find is called on objects only; for anything else the iterator is a placeholder that the
    // next test never compares or reads.
    const auto schema = document.is_object() ? document.find("schema") : document.end();
    if (!document.is_object() || schema == document.end() || !schema->is_number_integer() || schema->get<int64_t>() != 1)
        return "Update Quenbar to sync this book format";
    const auto project = document.find("project");
    if (project == document.end()) return "Invalid book or item identifier";
    if (const auto check = check_item(*project, book); check.error) return check.error;

    // One set of ids per collection: a chapter and a thread may share an id, but two chapters may
    // not.
    std::array<std::set<std::string>, all_collections.size()> ids;
    for (std::size_t i = 0; i < all_collections.size(); ++i) {
        const auto member = document.find(all_collections[i].key);
        if (member == document.end() || !member->is_array()) return "Incomplete book collection";
        for (const auto& item : *member) {
            auto check = check_item(item, all_collections[i].columns);
            if (check.error) return check.error;
            if (!ids[i].insert(std::move(check.id)).second) return "Duplicate item in book";
        }
    }
    // Runs after all the sets are filled, because an item may name one that comes later. The at()
    // calls find their keys, since check_item has already required every link column.
    for (const Link& link : all_links) {
        for (const auto& item : document.at(all_collections[link.from].key)) {
            const auto& target = item.at(link.key);
            if (target.is_string() && !ids[link.to].contains(target.get_ref<const std::string&>()))
                return "An item links outside this book";
        }
    }
    return std::nullopt;
}

// The library's default object type keeps its keys sorted, so member order in the source doesn't
// affect the text; the order of array elements does. With its default settings dump throws on a
// string that isn't valid UTF-8.
std::string document_text(const nlohmann::json& document) { return document.dump(); }

// Hashes the bytes as given without parsing them, so even a difference in spacing gives another
// fingerprint.
std::string fingerprint(std::string_view text) { return editorial::checks::sha256_hex(text); }

}  // namespace quenbar::cloud_document
