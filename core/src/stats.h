#pragma once
// Writing progress: sessions recorded from saves.

#include <cstdint>
#include <string>

#include "store/connection.h"

namespace quenbar::stats {

// Records the words a save added as a writing session, inside the caller's transaction.
void record_saved_words(store::Connection& connection, const std::string& book_id, uint64_t words, int64_t now_ms);

}  // namespace quenbar::stats
