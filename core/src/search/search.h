#pragma once
// Keyword search across one book: chapter text, chapter notes, outline cards and the
// story bible, ranked and grouped by chapter for the search screen.

#include <optional>
#include <string>
#include <string_view>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::search {

// The query is matched literally, ignoring case. The live chapter stands in for that
// chapter's stored text, so unsaved writing is found too.
SearchResults search_project(store::Library& library, const std::string& book_id, const std::string& query,
                             const SearchFilters& filters, const std::optional<LiveChapter>& live);

// True for an empty needle; otherwise whether the lower-cased value holds the
// lower-cased needle.
bool contains_ignoring_case(std::string_view value, std::string_view needle);

}  // namespace quenbar::search
