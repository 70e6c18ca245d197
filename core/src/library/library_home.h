#pragma once
// The library home: the whole first screen of an open library as one record, and
// the dismissal of its continue-writing card.

#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::store {

// `search` is the screen's search text; it only filters libraries of more than five books.
LibraryHome library_home(Library& library, const std::string& search);
void dismiss_continue_card(Library& library);

}  // namespace quenbar::store
