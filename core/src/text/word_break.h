#pragma once
// Default word boundaries of Unicode text (UAX #29), from ICU's Word_Break
// property alone: no dictionaries, so each ideograph stands as a segment of its own.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quenbar::word_break {

// Boundary positions, as indices into the code points, 0 and the length included
// (an empty text has the one boundary 0).
std::vector<std::size_t> boundaries(std::u32string_view text);

// Segments holding at least one letter or digit (Alphabetic, or Nd, Nl, No).
uint64_t count_words(std::u32string_view text);
// The same of UTF-8 text, a malformed sequence read as U+FFFD one byte long.
uint64_t count_words(std::string_view utf8);

}  // namespace quenbar::word_break
