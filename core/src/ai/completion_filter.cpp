/*
 * Names the writer's position from the text before the caret, then judges a model's answer by it.
 * classify_context looks at the last line alone: an odd number of quotation marks decides first,
 * then a sentence end, then a speech verb among the last words. filter_completion cuts the answer
 * to one line, refuses it when it is too long for the position or repeats the context, and settles
 * the joining space last. Single characters are compared as Unicode scalars, since the UTF-8 texts
 * may use several bytes for one.
 */
#include "ai/completion_filter.h"

#include <vector>

#include "shared/patterns.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "ai/writing_catalogs.h"

namespace quenbar::completion_filter {
namespace {

using text_helpers::next_char;

const patterns::Pattern& attribution_verb() {
    // Built once, on the first call. The word boundaries keep "said" from matching inside a longer
    // word.
    static const patterns::Pattern pattern(
        "(?i)\\b(said|asked|replied|whispered|called|cried|muttered|shouted|hissed|urged|continued|answered|demanded|"
        "growled|laughed|sighed|breathed|managed)\\b");
    return pattern;
}

const patterns::Pattern& preposition_at_end() {
    static const patterns::Pattern pattern(
        "(?i)\\b(in|with|to|at|by|for|from|on|of|into|through|about|after|before|behind|against|under|over|toward|"
        "towards|upon|across|around|between|among)$");
    return pattern;
}

std::u32string scalars(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) out += next_char(text, pos);
    return out;
}

// The views point into text, which must outlive them.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    std::size_t start = std::string_view::npos;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const bool space = text_helpers::is_white_space(next_char(text, pos));
        if (space && start != std::string_view::npos) {
            out.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos) out.push_back(text.substr(start));
    return out;
}

// A failure of the matcher counts as no match, so it costs a more exact kind but never the
// completion itself.
bool matches(const patterns::Pattern& pattern, std::string_view text) {
    try {
        return pattern.find_whole(text).has_value();
    } catch (const patterns::MatchError&) {
        return false;
    }
}

// The last line, where a final line feed starts no new line, without trailing white space.
std::string_view last_line(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const auto feed = text.rfind('\n');
    if (feed != std::string_view::npos) text.remove_prefix(feed + 1);
    return text_helpers::trim_white_space_end(text);
}

bool is_quote(char32_t c) { return c == U'"' || c == U'\'' || c == U'\u201C' || c == U'\u201D'; }
bool is_closing_quote(char32_t c) { return c == U'"' || c == U'\'' || c == U'\u201D'; }

// Nothing when the catalogue has no integer for the kind; filter_completion then falls back to its
// own ceiling.
std::optional<int64_t> limit_of(const std::string& kind) {
    const auto& limits = writing_catalogs::writing_policy()["limits"];
    const auto it = limits.find(kind);
    if (it == limits.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
}

bool no_space_before(char32_t first) {
    for (const char32_t c : std::u32string_view(U",.!?:;)\u2019\u201D\u3001\u3002\uFF0C"))
        if (first == c) return true;
    return false;
}

bool no_space_after(char32_t last) {
    if (text_helpers::is_white_space(last)) return true;
    for (const char32_t c : std::u32string_view(U"\u201C\u2018\u2014-("))
        if (last == c) return true;
    // Kana, Chinese characters and Thai are written without spaces between words.
    return (last >= 0x3040 && last <= 0x30FF) || (last >= 0x3400 && last <= 0x9FFF) || (last >= 0x0E00 && last <= 0x0E7F) ||
           (last >= 0x20000 && last <= 0x3134F);
}

std::string join(const std::vector<std::string_view>& run) {
    std::string out;
    for (const auto& word : run) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

}  // namespace

std::string classify_context(std::string_view before_caret) {
    const std::string_view line = last_line(before_caret);
    const std::u32string chars = scalars(line);
    std::size_t quotes = 0;
    for (const char32_t c : chars) quotes += is_quote(c) ? 1 : 0;
    // With marks in pairs the count is even, so an odd one means that a quotation is still open.
    if (quotes % 2 == 1) return "DIALOGUE_CONTENT";
    // Closing marks are stepped over, so a line ending in "Stop." with its quotation mark still
    // counts as a finished sentence.
    auto back = chars.rbegin();
    while (back != chars.rend() && is_closing_quote(*back)) ++back;
    if (back != chars.rend() && (*back == U'.' || *back == U'!' || *back == U'?')) return "SENTENCE_START";
    const auto all = words(line);
    // Looks at the last six words, so a speech verb further back no longer counts. A line ending
    // in "he said" gives DIALOGUE_ATTR_OPEN, one ending in "he said to" gives DIALOGUE_ATTR_PREP.
    const std::size_t from = all.size() > 6 ? all.size() - 6 : 0;
    for (std::size_t i = from; i < all.size(); ++i)
        if (matches(attribution_verb(), all[i]))
            return matches(preposition_at_end(), line) ? "DIALOGUE_ATTR_PREP" : "DIALOGUE_ATTR_OPEN";
    return "SENTENCE_CONTINUATION";
}

std::optional<std::string> filter_completion(const std::string& before_caret, const std::string& raw) {
    const std::string kind = classify_context(before_caret);
    std::string_view text = text_helpers::trim_white_space(raw);
    if (text.empty()) return std::nullopt;
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    text = text_helpers::trim_white_space(text);
    while (!text.empty() && (text.front() == '"' || text.front() == '`')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '"' || text.back() == '`')) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (text.front() == '<' || text.front() == '[' || text.front() == '{') return std::nullopt;

    const auto parts = words(text);
    const auto limit = limit_of(kind);
    // Three times the catalogue's limit: 8 allows 24 words. Without a positive limit the ceiling
    // is 30.
    const std::size_t ceiling = limit && *limit > 0 ? static_cast<std::size_t>(*limit) * 3 : 30;
    if (parts.size() > ceiling) return std::nullopt;
    // After a preposition a short phrase is expected, so more than six words or a sentence end
    // rules the answer out.
    if (kind == "DIALOGUE_ATTR_PREP" && (parts.size() > 6 || text.back() == '.' || text.back() == '!' || text.back() == '?'))
        return std::nullopt;

    const std::string context = text::to_lower(before_caret);
    const std::string lowered = text::to_lower(text);
    const std::string_view trimmed_context = text_helpers::trim_white_space_end(context);
    // The answer merely repeats what stands right before the caret. Both sides are in lower case,
    // so capitals do not hide the echo.
    if (trimmed_context.size() >= lowered.size() && trimmed_context.ends_with(lowered)) return std::nullopt;
    // Each run of five words in the answer is looked for anywhere in the context; seven words give
    // three runs, and fewer than five give none. Adding to i, not subtracting from the size, keeps
    // the unsigned bound from wrapping on short answers.
    for (std::size_t i = 0; i + 5 <= parts.size(); ++i) {
        const std::string run = text::to_lower(join({parts.begin() + static_cast<long>(i), parts.begin() + static_cast<long>(i) + 5}));
        if (context.find(run) != std::string::npos) return std::nullopt;
    }

    const std::u32string context_chars = scalars(before_caret);
    // A UTF-8 character takes at most four bytes, so this slice holds the first one whole. A later
    // one may be cut, but only the front is read.
    const char32_t first = scalars(text.substr(0, 4)).front();
    // The empty context is tested first because back() needs a character. After "he said", the
    // answer "softly" gets a space and ", softly" does not.
    const bool bare = context_chars.empty() || no_space_before(first) || no_space_after(context_chars.back());
    return (bare ? std::string() : std::string(" ")) + std::string(text);
}

}  // namespace quenbar::completion_filter
