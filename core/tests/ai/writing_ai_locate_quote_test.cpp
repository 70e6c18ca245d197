// Locating a model's quote in the manuscript: once, in the chapters its reference names.

#include <gtest/gtest.h>

#include "ai/writing_ai/locate_quote.h"

namespace quenbar::writing_ai {
namespace {

const std::vector<bible::ChapterText> chapters = {
    {"c1", "Arrival", {"The tide came in.", "Salt on the tide."}},
    {"c2", "Ledger", {"She counted the sacks. The tide was late."}},
    {"c3", "Storm", {"😀 The storm broke.", "Rain and more rain."}},
    {"c4", "Storm", {"A second storm chapter."}},
    {"c5", "Echo", {"aaaa"}},
};

TEST(WritingAiLocateQuote, OneOccurrenceWhereTheReferencePoints) {
    struct Case {
        const char* reference;
        const char* quote;
        std::optional<std::string> chapter;
        uint32_t block, start, end;
    };
    const std::vector<Case> cases = {
        // A title in another case selects that chapter even though the quote occurs elsewhere too.
        {"ledger", "The tide", "c2", 0, 23, 31},
        {"Chapter 3", "The storm", "c3", 0, 3, 12},
        {"  chapter 3 ", "The storm", "c3", 0, 3, 12},
        {"Chapter 2 — Ledger", "sacks", "c2", 0, 16, 21},
        // "Chapter 03" names nothing and falls back to the whole book.
        {"Chapter 03", "storm broke", "c3", 0, 7, 18},
        {"Chapter 2 — LEDGER", "sacks", "c2", 0, 16, 21},
        {"", "Rain and", "c3", 1, 0, 8},
        // Both chapters titled Storm are searched together.
        {"Storm", "storm chapter", "c4", 0, 9, 22},
        // Occurrences do not overlap: "aaa" fits once into "aaaa".
        {"Echo", "aaa", "c5", 0, 0, 3},
    };
    for (const Case& c : cases) {
        const auto found = locate_quote(chapters, c.reference, c.quote);
        ASSERT_TRUE(found.has_value()) << c.reference << " / " << c.quote;
        EXPECT_EQ(found->chapterId, *c.chapter) << c.quote;
        EXPECT_EQ(found->chapterTitle, chapters[std::stoi(found->chapterId.substr(1)) - 1].title);
        EXPECT_EQ(found->quote, c.quote);
        EXPECT_EQ(found->span, (TextSpan{c.block, c.start, c.end})) << c.reference << " / " << c.quote;
    }
}

TEST(WritingAiLocateQuote, NothingWhenInDoubt) {
    struct Case {
        const char* reference;
        const char* quote;
    };
    for (const Case& c : std::vector<Case>{{"", "The tide"},              // in two chapters
                                           {"Arrival", "tide"},           // twice in one chapter, two blocks
                                           {"Echo", "aa"},                // twice in one block
                                           {"Storm", "storm"},            // once in each Storm chapter
                                           {"Arrival", " The tide came"}, // the leading space is searched too
                                           {"Arrival", "came in.\nSalt"}, // across two blocks
                                           {"Arrival", "   "},
                                           {"Arrival", ""},
                                           {"Nowhere", "absent"}})
        EXPECT_FALSE(locate_quote(chapters, c.reference, c.quote).has_value()) << c.reference << " / " << c.quote;
}

}  // namespace
}  // namespace quenbar::writing_ai
