#pragma once
// The titles of a book's chapters, which themes and clues refer to chapters by.

#include <string>
#include <vector>

#include "store/connection.h"

namespace quenbar::store {

// In position order; empty for a book without chapters or an id that names none.
std::vector<std::string> chapter_title_list(Connection& connection, const std::string& book_id);

}  // namespace quenbar::store
