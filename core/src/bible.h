#pragma once
// Story-bible entries of a book.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "store/connection.h"

namespace quenbar::bible {

struct NamedEntry {
    std::string id;
    nlohmann::json data;
};

// The book's first entry of that name (by creation), its data read as JSON.
std::optional<NamedEntry> load_entry_by_name(store::Connection& connection, const std::string& book_id,
                                             const std::string& name);

}  // namespace quenbar::bible
