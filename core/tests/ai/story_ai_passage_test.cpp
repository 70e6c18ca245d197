// Passage splitting: budgets, the three kinds of break, the overlap, and walks that end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/story_ai_passage.h"

namespace quenbar::story_ai {
namespace {

std::vector<std::string> walk(std::string_view text, uint64_t budget) {
    PassageSplitter state{text, 0, budget};
    std::vector<std::string> passages;
    while (auto range = next_passage(state)) passages.emplace_back(text.substr(range->first, range->second - range->first));
    return passages;
}

TEST(StoryAiPassage, BreakKinds) {
    // Budget 100: marks count from the 75th character on.
    std::string text = std::string(79, 'a') + "\n" + std::string(14, 'b') + ". " + std::string(30, 'c');
    EXPECT_EQ(walk(text, 100).front(), text.substr(0, 80));

    std::string sentence = std::string(80, 'a') + ". " + std::string(40, 'c');
    const auto parts = walk(sentence, 100);
    EXPECT_EQ(parts.front(), sentence.substr(0, 82));
    // The next passage repeats up to 400 weight of this one's end: here all but its first character.
    EXPECT_EQ(parts.at(1).substr(0, 81), sentence.substr(1, 81));

    std::string stop_then_line = std::string(80, 'a') + ".\n" + std::string(40, 'c');
    EXPECT_EQ(walk(stop_then_line, 100).front(), stop_then_line.substr(0, 82));

    EXPECT_EQ(walk("short. text\nwith breaks", 100), std::vector<std::string>{"short. text\nwith breaks"});
    EXPECT_TRUE(walk("", 100).empty());
}

TEST(StoryAiPassage, WideCharactersAndHardCuts) {
    // Each CJK character weighs 4: 25 fit a budget of 100; the cut follows the last 。 past 75.
    std::string cjk;
    for (int i = 0; i < 30; ++i) cjk += i == 20 ? "\u3002" : "\u5b57";
    EXPECT_EQ(walk(cjk, 100).front(), cjk.substr(0, 21 * 3));
    std::string plain;
    for (int i = 0; i < 30; ++i) plain += "\u5b57";
    EXPECT_EQ(walk(plain, 100).front(), plain.substr(0, 25 * 3));
    EXPECT_EQ(text_weight("a\u00e9\u5b57\U0001F600"), 1u + 2 + 4 + 4);
}

TEST(StoryAiPassage, EveryWalkEndsAndAdvances) {
    const std::vector<std::string> texts{std::string(900, 'x') + " end. More words here.\nNext line",
                                         "caf\u00e9 cr\u00e8me br\u00fbl\u00e9e " + std::string(300, 'e')};
    std::string cjk;
    for (int i = 0; i < 200; ++i) cjk += "\u6587";
    for (const std::string& text : {texts[0], texts[1], cjk}) {
        for (uint64_t budget = 1; budget <= 700; ++budget) {
            PassageSplitter state{text, 0, budget};
            std::size_t previous_start = 0, passages = 0, last_end = 0;
            bool first = true;
            while (auto range = next_passage(state)) {
                ASSERT_LT(range->first, range->second) << budget;
                if (!first) ASSERT_GT(range->first, previous_start) << budget;
                ASSERT_LE(range->first, last_end) << budget;
                first = false;
                previous_start = range->first;
                last_end = range->second;
                ASSERT_LT(++passages, text.size() + 1) << budget;
            }
            EXPECT_EQ(last_end, text.size()) << budget;
        }
    }
}

}  // namespace
}  // namespace quenbar::story_ai
