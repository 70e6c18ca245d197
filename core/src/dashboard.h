#pragma once
// Each book's writing dashboard: its deadline.

#include <optional>
#include <string>

#include "store/library.h"

namespace quenbar::dashboard {

// Stores the date as "YYYY-MM-DD", or the empty text (no deadline) for anything
// that is no calendar day.
void set_deadline(store::Library& library, const std::string& book_id, const std::optional<std::string>& date);

}  // namespace quenbar::dashboard
