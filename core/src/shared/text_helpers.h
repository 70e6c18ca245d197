#pragma once
// Character-level helpers over UTF-8 text for the chapter text modules.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenbar::text_helpers {

// The scalar value starting at byte `pos`, advancing `pos` past it. A malformed
// sequence reads as U+FFFD one byte long, so callers always make progress.
char32_t next_char(std::string_view text, std::size_t& pos);

void append_utf8(std::string& out, char32_t c);

// Unicode White_Space.
bool is_white_space(char32_t c);

// Both ends trimmed of Unicode White_Space.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

// UTF-16 code units of a UTF-8 text.
uint32_t utf16_length(std::string_view text);

// Scalar values of a UTF-8 text, a malformed byte counting as one.
std::size_t scalar_count(std::string_view text);

// The first `limit` scalar values of a UTF-8 text.
std::string first_scalars(std::string_view text, std::size_t limit);

// Runs of characters between Unicode White_Space.
uint64_t space_separated_words(std::string_view text);

// Every CR LF pair, then every remaining CR, becomes LF.
std::string normalize_newlines(std::string_view text);

}  // namespace quenbar::text_helpers
