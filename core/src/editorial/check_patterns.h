#pragma once
// The patterns of the mechanical cleanup and filler-word checks and the reader's
// whole-word test, each compiled at its first use and then shared by every thread.

#include "shared/patterns.h"

namespace quenbar::editorial::check_patterns {

// Two or more spaces with a non-space character on both sides.
const patterns::Pattern& extra_spaces();
// A word followed by spaces or tabs and the same word, ignoring letter case.
const patterns::Pattern& repeated_word();
// One of the filler words between ASCII word boundaries.
const patterns::Pattern& filler_words();
// A text of exactly one letter, number, mark or underscore.
const patterns::Pattern& word_character();

}  // namespace quenbar::editorial::check_patterns
