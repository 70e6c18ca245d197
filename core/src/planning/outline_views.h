#pragma once
// The read-only views built from a book's outline cards: the story timeline,
// grouped by story date, and the subplot grid of card tags against scenes.

#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::outline {

// A book id that names no book gives the views of a book without cards.
StoryTimeline timeline_view(store::Library& library, const std::string& book_id);
SubplotGrid board_view(store::Library& library, const std::string& book_id);

// Whether group a comes before group b: dated groups first, then by label with
// digit runs compared by value, letter case ignored until the bytes must decide.
bool timeline_group_order(const TimelineGroup& a, const TimelineGroup& b);

// The subplot palette colour of a tag, from a hash of its UTF-16 code units.
std::string subplot_color(const std::string& tag);

}  // namespace quenbar::outline
