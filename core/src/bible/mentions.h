#pragma once
// Where story-bible entries are mentioned: an entry's names and aliases as
// case-insensitive literal patterns, whole-word matching (waived at an edge in a
// script written without spaces), the chapters that mention one entry and the
// heat map of every character across the chapters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

#include "draft/find.h"
#include "shared/patterns.h"
#include "store/connection.h"
#include "store/library.h"

namespace quenbar::mentions {

using NamePattern = find::Matcher;

// The trimmed name and the alias pieces, longest first, exact duplicates dropped.
std::vector<NamePattern> sorted_names(std::string_view name, std::string_view aliases);
// The same for a list of names already chosen; blanks are dropped.
std::vector<NamePattern> name_patterns(std::vector<std::string> names);

// The chapters that mention the entry, with a snippet around the first mention.
Appearances entry_mentions(store::Library& library, const std::string& entry_id,
                           const std::optional<LiveChapter>& live);

// The heat map of the book's characters; runs under the caller's lock. Names and
// aliases shorter than `minimum_length` characters are not counted.
HeatMap character_appearances(store::Connection& connection, const std::string& book_id,
                              const std::optional<LiveChapter>& live, uint32_t minimum_length);

// The heat map as the app reads it: every name and alias counts.
HeatMap appearances_view(store::Library& library, const std::string& book_id, const std::optional<LiveChapter>& live);

}  // namespace quenbar::mentions

namespace quenbar::bible {

// The accepted mentions, sorted by start, without overlaps.
std::vector<patterns::Span> match_names(const std::vector<mentions::NamePattern>& names, std::string_view text);

// "1 book", "0 books", "3 books".
std::string count_noun(uint64_t count, std::string_view noun);

}  // namespace quenbar::bible
