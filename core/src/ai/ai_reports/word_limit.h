#pragma once
// One step of a walk over a text that stops after a number of words: how opening and
// closing excerpts are sized from a word count.

#include <cstdint>

namespace quenbar::ai_reports::input {

struct WordLimitWalk {
    // True at the start, so that a word at the very beginning counts.
    bool after_space = true;
    uint64_t words = 0;
    uint64_t word_limit = 0;
};

// True while the characters read so far, this one included, begin no more words than
// the limit. Whitespace is Unicode White_Space; U+200B and U+FEFF are word characters.
bool word_limit_step(WordLimitWalk& walk, char32_t c);

}  // namespace quenbar::ai_reports::input
