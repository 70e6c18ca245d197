#pragma once
// The choices of the search filter menus of a book.

#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::search {

// Each list starts with the choice that filters nothing (an empty value).
SearchChoices scope_choices(store::Library& library, const std::string& book_id);

}  // namespace quenbar::search
