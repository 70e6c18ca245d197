#pragma once
// Story-bible entries of a book: the five types with their field templates, the
// shared reads and writes of entries, and the chapter texts the bible features read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::bible {

inline constexpr const char* entry_gone = "That entry isn't in the story bible anymore.";
inline constexpr const char* reserved_name = "Choose a name that doesn't begin with two underscores.";

struct NamedEntry {
    std::string id;
    nlohmann::json data;
};

struct StoredEntry {
    std::string id;
    std::string project_id;
    EntryType type = EntryType::character;
    std::string name;
    nlohmann::json data;
};

struct ChapterText {
    std::string id;
    std::string title;
    std::vector<std::string> paragraphs;
};

// The stored type text of a type ("world_rule").
const char* type_id(EntryType type);
// The type's fixed texts and its template fields in catalogue order.
EntryTypeInfo type_info(EntryType type);
// The five types in type order.
std::vector<EntryTypeInfo> entry_groups();

// The book's first entry of that name (by creation), its data read as JSON.
std::optional<NamedEntry> load_entry_by_name(store::Connection& connection, const std::string& book_id,
                                             const std::string& name);

// A row of id, project_id, type, name, data; none for an unknown type or a reserved name.
std::optional<StoredEntry> read_entry_row(const store::Row& row);

// The book's entries by type text, name and id; reserved tracker documents are left out.
std::vector<StoredEntry> list_entries(store::Connection& connection, const std::string& book_id);

// Fails with NotFound for a missing, reserved or unknown-typed entry.
StoredEntry load_entry(store::Connection& connection, const std::string& entry_id);

// A blank name takes the type's new-entry name; the pairs go over the type's defaults.
// The book is not looked up.
std::string insert_entry(store::Connection& connection, const std::string& book_id, EntryType type,
                         const std::string& name, const std::vector<std::pair<std::string, std::string>>& pairs);

BibleEntry entry_record(const StoredEntry& entry);

// Fails with NotFound unless the book has this character.
void character_exists(store::Connection& connection, const std::string& book_id, const std::string& entry_id);

// Every chapter of the book in order with its paragraph texts; the live chapter's
// come from its unsaved document.
std::vector<ChapterText> load_chapter_html(store::Connection& connection, const std::string& book_id,
                                           const std::optional<LiveChapter>& live);

// A field value as plain text: null is empty, a string itself, anything else its JSON.
std::string value_text(const nlohmann::json& value);

// Whether a field value, lower-cased, contains the needle; the caller lower-cases the
// needle and tests the entry's name itself.
bool fields_contain(std::string_view needle, const nlohmann::json& fields);

// The pieces of an aliases text split at "," and ";", trimmed, blanks dropped.
std::vector<std::string> alias_pieces(std::string_view aliases);
// The "aliases" value when it is a string, else an empty text.
std::string aliases_text(const nlohmann::json& data);

// The entry editor's operations; each takes the library lock.
BibleEntry get_entry(store::Library& library, const std::string& entry_id);
BibleEntry create_entry(store::Library& library, const std::string& book_id, EntryType type);
BibleEntry rename_entry(store::Library& library, const std::string& entry_id, const std::string& name);
BibleEntry update_entry_data(store::Library& library, const std::string& entry_id,
                             const std::vector<FieldValue>& values);
void delete_entry(store::Library& library, const std::string& entry_id);

}  // namespace quenbar::bible
