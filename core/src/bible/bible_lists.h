#pragma once
// The story bible as its three places show it: the grouped list of the story-bible
// screen, the cards of the dock beside the draft and the fact card of a selected
// name; and the per-book folded flag.

#include <optional>
#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::bible {

BibleList bible_sections(store::Library& library, const std::string& book_id, const std::optional<EntryType>& filter,
                         const std::string& search);
DockBible entry_cards(store::Library& library, const std::string& book_id, const std::string& search);
// None for a blank selection or one longer than 60 UTF-16 units, without reading the library.
std::optional<FactCard> entries_in_text(store::Library& library, const std::string& book_id,
                                        const std::string& selected);
void set_folded(store::Library& library, const std::string& book_id, bool folded);

}  // namespace quenbar::bible
