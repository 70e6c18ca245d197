#pragma once
// Search filters as a preset stores them: a compact JSON object of strings.

#include <string>

#include <quenbar/records.h>

namespace quenbar::search {

// The stored word of a status: "draft", "writing", "revised" or "final".
std::string status_text(ChapterStatus status);

// Only filters that are set appear, as strings, keys in byte order; nothing set is "{}".
std::string filters_to_json(const SearchFilters& filters);
// Lenient: text that is not a JSON object gives no filters, a member of the wrong
// kind is left unset.
SearchFilters filters_from_json(const std::string& text);

}  // namespace quenbar::search
