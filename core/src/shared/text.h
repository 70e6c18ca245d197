#pragma once
// Small text functions shared across the core.

#include <cstddef>
#include <string>
#include <string_view>

namespace quenbar::text {

// The first n characters (Unicode scalar values) of a UTF-8 text; never splits one.
std::string first_chars(std::string_view text, std::size_t n);

bool is_valid_utf8(std::string_view bytes);
// Bytes that are not UTF-8 become U+FFFD.
std::string repair_utf8(std::string_view bytes);
// Full Unicode lower-casing, independent of any locale.
std::string to_lower(std::string_view text);

}  // namespace quenbar::text
