/*
 * Cuts a text into overlapping passages by weight instead of bytes. Each next_passage call walks
 * forward from the state's start until the budget is spent, picks the best break seen in the last
 * quarter, then steps back from that end to set the start for the following call. The state
 * therefore carries the whole walk, and its text must stay alive and unchanged until the walk is
 * over.
 */
#include "ai/story_ai_passage.h"

#include "shared/text_helpers.h"

namespace quenbar::story_ai {

namespace {

constexpr uint64_t overlap_allowance = 400;

bool is_break_space(char32_t c) { return c != U'\n' && text_helpers::is_white_space(c); }

// Start of the character that ends just before `end`.
std::size_t previous_char(std::string_view text, std::size_t end) {
    // Needs an end above zero. Continuation bytes are skipped backwards, four bytes at most, so
    // the overlap never starts in the middle of a valid UTF-8 character.
    std::size_t pos = end - 1;
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80 && end - pos < 4) --pos;
    return pos;
}

}  // namespace

uint64_t char_weight(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 4; }

uint64_t text_weight(std::string_view text) {
    uint64_t weight = 0;
    for (std::size_t pos = 0; pos < text.size();) weight += char_weight(text_helpers::next_char(text, pos));
    return weight;
}

std::optional<std::pair<std::size_t, std::size_t>> next_passage(PassageSplitter& state) {
    const std::string_view text = state.text;
    const std::size_t start = state.start;
    if (start >= text.size()) return std::nullopt;

    // Breaks count only once three quarters of the budget are used, which keeps passages from
    // ending far too early: with a budget of 1000, from weight 750 on.
    const uint64_t mark_from = state.budget * 3 / 4;
    uint64_t sum = 0;
    std::size_t pos = start;
    std::optional<std::size_t> line_cut, sentence_cut, space_cut;
    char32_t before = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t c = text_helpers::next_char(text, next);
        const uint64_t weight = char_weight(c);
        // A passage holds at least one character, whatever the budget, so every walk ends.
        if (sum + weight > state.budget && pos > start) break;
        sum += weight;
        if (sum >= mark_from) {
            if (c == U'\n') {
                // The cut lies after the break character, which stays in this passage. Later
                // breaks of the same kind replace earlier ones.
                line_cut = next;
            } else if (c == U'\u3002' || c == U'\uFF01' || c == U'\uFF1F') {
                sentence_cut = next;
            } else if (is_break_space(c)) {
                space_cut = next;
                // Western end marks need a space after them, so "3.5" is no sentence end; the
                // full-width marks above count by themselves.
                if (before == U'.' || before == U'!' || before == U'?') sentence_cut = next;
            }
        }
        before = c;
        pos = next;
    }

    // The kind of break matters more than its position: a newline at weight 800 beats a space at
    // 990. Without a break the cut falls where the budget ran out.
    std::size_t end;
    if (pos >= text.size()) end = text.size();
    else if (line_cut) end = *line_cut;
    else if (sentence_cut) end = *sentence_cut;
    else if (space_cut) end = *space_cut;
    else end = pos;

    if (end >= text.size()) {
        state.start = text.size();
        return std::pair{start, end};
    }
    std::size_t back = end;
    // For ASCII text with budget 1000 whose last newline in range is at byte 900, the passage is 0
    // to 901 and the next one starts at 501. Characters of weight 4 give an overlap of 100
    // characters.
    uint64_t allowance = overlap_allowance;
    while (back > start) {
        const std::size_t prior = previous_char(text, back);
        std::size_t probe = prior;
        const uint64_t weight = char_weight(text_helpers::next_char(text, probe));
        if (weight > allowance) break;
        allowance -= weight;
        back = prior;
    }
    // The next passage always starts after this one's start.
    if (back == start) {
        std::size_t first = start;
        text_helpers::next_char(text, first);
        back = first;
    }
    state.start = back;
    return std::pair{start, end};
}

std::string_view first_passage(std::string_view text, uint64_t budget) {
    PassageSplitter state{text, 0, budget};
    const auto range = next_passage(state);
    if (!range) return {};
    return text.substr(range->first, range->second - range->first);
}

}  // namespace quenbar::story_ai
