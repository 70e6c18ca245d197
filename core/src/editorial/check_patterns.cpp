/*
 * Compiles each regular expression into a function-local static, which the language initialises
 * once even when threads race, so the returned references stay good for later calls.
 */
#include "editorial/check_patterns.h"

#include <string>

namespace quenbar::editorial::check_patterns {

const patterns::Pattern& extra_spaces() {
    // The neighbours are tested but not matched, so the span covers the spaces alone, and
    // indentation at the start of a line is left out.
    static const patterns::Pattern pattern(R"((?<=\S) {2,}(?=\S))");
    return pattern;
}

const patterns::Pattern& repeated_word() {
    // The closing test stops a word from matching the start of a longer one: "the the" matches,
    // "the then" does not.
    static const patterns::Pattern pattern(
        "(?i)(?<![\\p{L}\\p{M}\\p{N}'\u2019\\-])([\\p{L}][\\p{L}\\p{M}'\u2019\\-]*)[ \\t]+\\1"
        "(?![\\p{L}\\p{M}\\p{N}'\u2019\\-])");
    return pattern;
}

const patterns::Pattern& filler_words() {
    static const patterns::Pattern pattern = [] {
        static constexpr const char* words[] = {"just", "really", "very", "actually", "basically", "literally",
                                                "quite", "rather", "somewhat", "simply", "totally", "completely",
                                                "absolutely", "definitely", "certainly", "probably", "suddenly",
                                                "kind of", "sort of"};
        std::string joined;
        // No separator goes before the first word, since an empty alternative would match without
        // any filler word.
        for (const char* word : words) joined += (joined.empty() ? "" : "|") + std::string(word);
        return patterns::Pattern("(?i-u:\\b(?:" + joined + ")\\b)");
    }();
    return pattern;
}

const patterns::Pattern& word_character() {
    static const patterns::Pattern pattern(R"(^[\p{L}\p{N}\p{M}_]$)");
    return pattern;
}

}  // namespace quenbar::editorial::check_patterns
