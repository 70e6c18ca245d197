#pragma once
// The fixed patterns that text operations across the core apply. Each table is
// compiled once, on first use, and is read-only afterwards.

#include <array>
#include <string>
#include <string_view>

#include "shared/patterns.h"

namespace quenbar::pattern_tables {

struct Replacement {
    patterns::Pattern pattern;
    // Takes the place of group 1 when the pattern has one, else of the whole match.
    std::string replacement;
};

// Smart typography while typing: matched against the text before the caret.
const std::array<Replacement, 22>& typography();

// Inline marks while typing, in the order bold, bold, italic, italic, strike, code,
// highlight; group 1 is the span with its markers, group 2 the content.
const std::array<patterns::Pattern, 7>& typing_marks();

// Inline marks inside pasted plain text, same order; group 1 is the content.
const std::array<patterns::Pattern, 7>& paste_marks();

// A backup file's name; group 1 is "manual" or "before restore" when present.
const patterns::Pattern& backup_file_name();

// A trimmed line that is a scene break.
const patterns::Pattern& scene_break();

struct ChapterHeadingPatterns {
    // Tried in order; any match makes a paragraph a heading.
    std::array<patterns::Pattern, 6> headings;
    patterns::Pattern whitespace_run;
    patterns::Pattern roman_with_title;
    patterns::Pattern well_formed_roman;
    patterns::Pattern bare_number;
    patterns::Pattern bare_roman;
};
const ChapterHeadingPatterns& chapter_headings();

// One character of a script written without spaces between words.
const patterns::Pattern& no_word_space_script();

// To-do markers and quoted passages of the writing dashboard.
const patterns::Pattern& todo_marker();
const patterns::Pattern& quoted_passage();

}  // namespace quenbar::pattern_tables
