#pragma once
// A typed text as a pattern that finds it literally, except that a straight quote
// or apostrophe and its curled forms stand for one another: the editor curls them
// as the writer types, so "it's" must find "It’s" and "O’Brien" must find "O'Brien".

#include <string>
#include <string_view>

namespace quenbar::literal_pattern {

// Every ASCII character that is not a letter or digit is escaped, the quotes become
// classes of their forms, the rest stand for themselves. The result reads the same
// in PCRE2 and in the pattern tables' dialect.
std::string of(std::string_view text);

}  // namespace quenbar::literal_pattern
