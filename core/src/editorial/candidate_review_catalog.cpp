/*
 * Loads the embedded reviewer texts and builds the patterns that judge withdrawals. Each public
 * accessor fills a function static on its first call and returns a reference to it, so later calls
 * parse nothing; the two withdrawal patterns pull their text through prompts(), which validates
 * the table first.
 */
#include <stdexcept>

#include "editorial/candidate_review.h"
#include "editorial_catalogs.h"
#include "shared/safe_json.h"

namespace quenbar::editorial::candidate_review {

namespace {

const std::string& pattern_text(const char* key) {
    const auto it = prompts().find(key);
    if (it == prompts().end() || !it->is_string()) throw std::logic_error("The candidate review prompts are damaged.");
    return it->get_ref<const std::string&>();
}

}  // namespace

const nlohmann::json& prompts() {
    // If the lambda throws, the static stays unset and the next call reads again.
    static const nlohmann::json table = [] {
        auto value = safe_json::parse_whole(embedded::editorial_candidate_review(), safe_json::Keys::refuse_repeated);
        if (!value || !value->is_object()) throw std::logic_error("The candidate review prompts are damaged.");
        for (const char* key : {"prose", "story", "withdrawal", "withdrawalItalian"})
            if (!value->contains(key) || !(*value)[key].is_string())
                throw std::logic_error("The candidate review prompts are damaged.");
        if (!value->contains("focus") || !(*value)["focus"].is_object())
            throw std::logic_error("The candidate review prompts are damaged.");
        return std::move(*value);
    }();
    return table;
}

const patterns::Pattern& withdrawal_pattern() {
    static const patterns::Pattern pattern("(?i)" + pattern_text("withdrawal"));
    return pattern;
}

const patterns::Pattern& withdrawal_pattern_italian() {
    static const patterns::Pattern pattern("(?i)" + pattern_text("withdrawalItalian"));
    return pattern;
}

// The lookbehind leaves the punctuation with its sentence, so the match is the white space alone;
// "3.5" has none and stays whole.
const patterns::Pattern& sentence_break_pattern() {
    static const patterns::Pattern pattern(R"((?<=[.!?])\s+)");
    return pattern;
}

// Word boundaries keep "but" from matching inside "butter".
const patterns::Pattern& contrast_pattern() {
    static const patterns::Pattern pattern(R"((?i)\b(?:but|however|yet|although)\b)");
    return pattern;
}

const patterns::Pattern& contrast_pattern_italian() {
    static const patterns::Pattern pattern("(?i)\\b(?:ma|per\u00F2|tuttavia)\\b");
    return pattern;
}

}  // namespace quenbar::editorial::candidate_review
