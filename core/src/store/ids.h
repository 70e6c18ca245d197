#pragma once
// Row identifiers and stored times.

#include <cstdint>
#include <string>

namespace quenbar::store {

// A version-7 UUID in hyphenated lower-case form; identifiers made one after the
// other sort in creation order as text, also within one millisecond.
std::string new_id();

// Milliseconds since 1970-01-01 00:00 UTC; 0 for a clock set before 1970.
int64_t now_ms();

}  // namespace quenbar::store
