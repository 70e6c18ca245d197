/*
 * Cuts excerpts by counting characters rather than bytes, so that cuts fall between characters.
 * sample_excerpt turns an entry's rules, including those given in words, into opening and closing
 * lengths in characters, and excerpt applies them within the limit. char_starts supplies the table
 * both use: entry n is the byte offset of character n, and the extra last entry makes a cut at the
 * end of the text valid.
 */
#include "ai/ai_reports/excerpt.h"

#include <algorithm>
#include <vector>

#include "localization/localization.h"
#include "shared/text_helpers.h"
#include "text/word_break.h"

namespace quenbar::ai_reports::input {
namespace {

// Byte offsets of every character start, and the text's end last.
std::vector<std::size_t> char_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        starts.push_back(pos);
        text_helpers::next_char(text, pos);
    }
    starts.push_back(text.size());
    return starts;
}

// A missing, negative, fractional or non-numeric rule reads as 0, which the callers treat as not
// given.
uint64_t rule(const safe_json::Value& sample, const char* key) {
    if (!sample.is_object()) return 0;
    const auto it = sample.find(key);
    return it != sample.end() && it->is_number_unsigned() ? it->get<uint64_t>() : 0;
}

bool is_space_at(std::string_view text, std::size_t byte) {
    std::size_t pos = byte;
    return text_helpers::is_white_space(text_helpers::next_char(text, pos));
}

// Characters from the start up to the first character of word `n + 1`; all of them
// when the text has no more than `n` words.
uint64_t chars_before_word(std::string_view text, const std::vector<std::size_t>& starts, uint64_t n) {
    const std::size_t length = starts.size() - 1;
    uint64_t words = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < length; ++i) {
        const bool space = is_space_at(text, starts[i]);
        // A word here is a run of characters that are not white space. In "one two three" with n =
        // 2 the third word starts at character 8, so the 8 characters "one two " are counted.
        if (!space && !in_word && ++words == n + 1) return i;
        in_word = !space;
    }
    return length;
}

// The same from the end: characters after the last character of word `n + 1` counted backwards.
uint64_t chars_after_word(std::string_view text, const std::vector<std::size_t>& starts, uint64_t n) {
    const std::size_t length = starts.size() - 1;
    uint64_t words = 0;
    bool in_word = false;
    for (std::size_t i = length; i-- > 0;) {
        const bool space = is_space_at(text, starts[i]);
        // For "one two three" and n = 1 the scan stops at the last character of "two", index 6,
        // and returns 6 for " three".
        if (!space && !in_word && ++words == n + 1) return length - (i + 1);
        in_word = !space;
    }
    return length;
}

}  // namespace

Excerpt excerpt_record(std::string_view text, std::string source) {
    return Excerpt{std::string(text), std::move(source), word_break::count_words(text)};
}

Excerpt excerpt(std::string_view text, uint64_t a, uint64_t b, uint64_t c) {
    const std::vector<std::size_t> starts = char_starts(text);
    const uint64_t d = starts.size() - 1;
    const auto head = [&](uint64_t n) { return text.substr(0, starts[std::min(n, d)]); };
    const auto tail = [&](uint64_t n) { return text.substr(starts[d - std::min(n, d)]); };
    if (d == 0) return Excerpt{"", QB_TEXT("Empty"), 0};
    if (a + b >= d && c >= d) return excerpt_record(text, QB_TEXT("Full text"));
    if (a > 0 && b > 0) {
        // Five characters are set aside for the " […] " joiner. With a = b = 100, c = 105 and a
        // longer text, l is 100, so each side shrinks to 100 * 100 / 200 = 50.
        const uint64_t l = c < 5 ? 0 : c - 5;
        if (l < a + b) {
            const uint64_t scaled = std::clamp<uint64_t>(a * l / (a + b), 1, l > 1 ? l - 1 : 1);
            b = l > scaled ? l - scaled : 0;
            a = scaled;
        }
        const std::string_view first = head(a);
        const std::string_view last = tail(b);
        // A word cut on both sides would count twice, so the sum is capped by the whole text's
        // count.
        const uint64_t words =
            std::min(word_break::count_words(first) + word_break::count_words(last), word_break::count_words(text));
        return Excerpt{std::string(first) + " […] " + std::string(last), QB_TEXT("Opening and closing"), words};
    }
    if (b > 0) return excerpt_record(tail(std::min(b, c)), QB_TEXT("Closing"));
    return excerpt_record(head(std::min(a, c)), QB_TEXT("Opening"));
}

Excerpt sample_excerpt(std::string_view text, const safe_json::Value& sample, uint64_t default_opening,
                       uint64_t default_closing, uint64_t max_chars) {
    const uint64_t tw = rule(sample, "transitionWords");
    uint64_t oc = rule(sample, "openingChars");
    uint64_t cc = rule(sample, "closingChars");
    const uint64_t ow = std::max(tw, rule(sample, "openingWords"));
    const uint64_t cw = std::max(tw, rule(sample, "closingWords"));
    if (ow > 0 || cw > 0) {
        const std::vector<std::size_t> starts = char_starts(text);
        if (ow > 0) oc = std::max(oc, chars_before_word(text, starts, ow));
        if (cw > 0) cc = std::max(cc, chars_after_word(text, starts, cw));
    }
    // Any length from the rules displaces both defaults: openingChars alone gives no closing part.
    if (oc + cc > 0) return excerpt(text, oc, cc, max_chars);
    return excerpt(text, default_opening, default_closing, max_chars);
}

}  // namespace quenbar::ai_reports::input
