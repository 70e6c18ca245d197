// The word-limit walk, forward and backward, and the empty scan state.

#include <gtest/gtest.h>

#include <string>

#include "ai/ai_reports/full.h"
#include "ai/ai_reports/word_limit.h"

namespace quenbar::ai_reports {
namespace {

// Counts the characters the walk takes before it first refuses one. The refused character is not
// counted, so the result is also the length of the text kept from the chosen end.
std::size_t accepted(const std::u32string& text, uint64_t limit, bool backward) {
    input::WordLimitWalk walk{.word_limit = limit};
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!input::word_limit_step(walk, text[backward ? text.size() - 1 - i : i])) break;
        ++count;
    }
    return count;
}

TEST(AiReportsWordLimit, Walks) {
    struct Case {
        std::u32string text;
        uint64_t limit;
        bool backward;
        std::size_t expected;
    };
    const Case cases[] = {
        {U"alpha beta gamma", 2, false, 11},
        {U"alpha beta gamma", 2, true, 11},
        {U"  word", 1, false, 6},
        {U"one two", 5, false, 7},
        {U"", 1, false, 0},
        {U"ab\u00a0cd", 1, false, 3},
        {U"ab\u3000cd", 1, false, 3},
        {U"ab\u200bcd ef", 1, false, 6},
        {U"caf\u00e9 x", 1, false, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(accepted(c.text, c.limit, c.backward), c.expected) << c.limit;
}

// After a refusal the counter stands one above the limit, so it can't be read as the number of
// words kept.
TEST(AiReportsWordLimit, RefusingStepHasCountedItsWord) {
    input::WordLimitWalk walk{.word_limit = 1};
    EXPECT_TRUE(input::word_limit_step(walk, U'a'));
    EXPECT_TRUE(input::word_limit_step(walk, U' '));
    EXPECT_FALSE(input::word_limit_step(walk, U'b'));
    EXPECT_EQ(walk.words, 2u);
}

// The first state is filled before the second is made, so data shared between them would show up
// in b.
TEST(AiReportsWordLimit, NewScanStateIsEmpty) {
    full::FullReportScanState a = full::new_scan_state();
    a.passages_read = 3;
    a.passage_replies["x"] = "{}";
    const full::FullReportScanState b = full::new_scan_state();
    EXPECT_EQ(b.passages_read, 0u);
    EXPECT_FALSE(b.pending_request || b.final_report || b.language_retry_asked || b.comparisons_planned);
    EXPECT_TRUE(b.notes.empty() && b.facts.empty() && b.comparison_queue.empty() && b.issues.empty() &&
                b.passage_replies.empty() && b.reported_pairs.empty());
}

}  // namespace
}  // namespace quenbar::ai_reports
