#pragma once
// The online copy of a book as one JSON document: the column tables that map it
// onto the library's tables, the rules a document must meet, its compact text and
// its fingerprint.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quenbar::cloud_document {

enum class Kind { Text, Integer, Number, Object, List, TextList, RevisionPlan };

struct Column {
    const char* key;
    const char* column;
    Kind kind;
    bool nullable;
};

struct Collection {
    const char* key;
    const char* table;
    // Selects the collection's rows of one book, the book id bound as ?1.
    const char* condition;
    bool created_at;
    bool updated_at;
    std::span<const Column> columns;
};

// A member that names an item of another collection of the same document.
struct Link {
    std::size_t from;  // index into collections()
    const char* key;
    std::size_t to;
};

std::span<const Column> book_columns();
// In the one order that reading, checking and writing all follow.
std::span<const Collection> collections();
std::span<const Link> links();

// 1 to 128 ASCII letters, digits, hyphens and underscores: item, book and account ids.
bool valid_identifier(std::string_view id);

// JSON-valued kinds: stored as JSON text, read back through json().
bool is_json_kind(Kind kind);

struct ItemCheck {
    std::string id;
    const char* error = nullptr;
};

// The object's id, or the message of the first broken rule.
ItemCheck check_item(const nlohmann::json& item, std::span<const Column> columns);
bool valid_revision_plan(const nlohmann::json& value);
// Nothing for an acceptable document, else the message of the first broken rule.
std::optional<std::string> validate(const nlohmann::json& document);

// Compact, key-sorted, UTF-8 text; a real keeps its fraction part.
std::string document_text(const nlohmann::json& document);
// SHA-256 of the text as 64 lower-case hexadecimal digits.
std::string fingerprint(std::string_view text);

}  // namespace quenbar::cloud_document
