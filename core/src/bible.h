#pragma once
// Story-bible entries of a book.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "store/connection.h"

namespace quenbar::bible {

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

// The book's first entry of that name (by creation), its data read as JSON.
std::optional<NamedEntry> load_entry_by_name(store::Connection& connection, const std::string& book_id,
                                             const std::string& name);

// A row of id, project_id, type, name, data; none for an unknown type or a reserved name.
std::optional<StoredEntry> read_entry_row(const store::Row& row);

// The book's entries by type text, name and id; reserved tracker documents are left out.
std::vector<StoredEntry> list_entries(store::Connection& connection, const std::string& book_id);

// A field value as plain text: null is empty, a string itself, anything else its JSON.
std::string value_text(const nlohmann::json& value);

// Whether a field value, lower-cased, contains the needle; the caller lower-cases the
// needle and tests the entry's name itself.
bool fields_contain(std::string_view needle, const nlohmann::json& fields);

}  // namespace quenbar::bible
