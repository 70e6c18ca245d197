#pragma once
// Saved searches of a book: a name, a query and the filters.

#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::search {

// Both the name and the query hold at least 2 characters once trimmed.
bool can_save_preset(const std::string& name, const std::string& query);

// The book's keyword presets, newest first.
std::vector<SearchPreset> search_presets(store::Library& library, const std::string& book_id);
// None when the name or the query is too short; nothing is stored then.
std::optional<SearchPreset> save_preset(store::Library& library, const std::string& book_id, const std::string& name,
                                        const std::string& query, const SearchFilters& filters);
// Replaces the query and filters; the name and the place in the list stay.
SearchPreset update_preset(store::Library& library, const std::string& preset_id, const std::string& query,
                           const SearchFilters& filters);
// Deleting a preset that is gone changes nothing.
void delete_preset(store::Library& library, const std::string& preset_id);

SearchPreset read_preset(store::Connection& connection, const std::string& preset_id);

}  // namespace quenbar::search
