/*
 * A single table runs the text patterns behind the checks against short samples, most of them
 * chosen at the edge between a match and a miss.
 */
#include <gtest/gtest.h>

#include "editorial/check_patterns.h"

namespace quenbar::editorial::check_patterns {
namespace {

TEST(EditorialCheckPatterns, MatchTheirCases) {
    struct Case {
        // Held by reference, so the accessors must return patterns that outlive the table.
        const patterns::Pattern& pattern;
        std::string text;
        bool matches;
    };
    // Repeated words ignore case, also for accented letters, but must stand on one line and
    // contain letters: "12 12" is no match. Fillers may follow an accented letter directly, as in
    // "éjust", though not run on into more letters. A word character is one code point, so "e"
    // with a combining accent fails while the composed "é" passes.
    const std::vector<Case> cases{
        {extra_spaces(), "two  words", true},
        {extra_spaces(), "tab\t word", false},
        {extra_spaces(), "  leading", false},
        {extra_spaces(), "trailing  ", false},
        {repeated_word(), "the the", true},
        {repeated_word(), "The the", true},
        {repeated_word(), "don't don't", true},
        {repeated_word(), "don\u2019t don\u2019t", true},
        {repeated_word(), "the thesis", false},
        {repeated_word(), "12 12", false},
        {repeated_word(), "the\nthe", false},
        {repeated_word(), "\u00E9t\u00E9 \u00C9T\u00C9", true},
        {filler_words(), "Really", true},
        {filler_words(), "SORT OF", true},
        {filler_words(), "sort  of", false},
        {filler_words(), "justice", false},
        {filler_words(), "sorted", false},
        {filler_words(), "\u00E9just", true},
        {word_character(), "\u00E9", true},
        {word_character(), "7", true},
        {word_character(), "_", true},
        {word_character(), "e\u0301", false},
        {word_character(), " ", false},
        {word_character(), "-", false},
        {word_character(), "'", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.pattern.matches(c.text), c.matches) << c.text;
}

}  // namespace
}  // namespace quenbar::editorial::check_patterns
