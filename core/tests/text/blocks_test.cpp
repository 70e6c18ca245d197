/*
 * Checks how styled runs are merged, which lines count as scene breaks, and how runs and blocks
 * are written as HTML.
 */
#include "text/blocks.h"

#include <gtest/gtest.h>

#include <string>

namespace quenbar::blocks {
namespace {

TEST(BlocksTest, MergeRunsDropsEmptyAndJoinsEqualStyles) {
    // The empty run goes although its style differs, which makes "a" and "b" neighbours of equal
    // style, so they join.
    std::vector<StyledRun> runs{{"a", true, false}, {"", false, true}, {"b", true, false}, {"c", true, true}};
    EXPECT_EQ(merge_runs(runs), (std::vector<StyledRun>{{"ab", true, false}, {"c", true, true}}));
}

TEST(BlocksTest, SceneBreakLines) {
    for (const char* line : {"***", "* * *", "  # # #  ", "~~~", "\u2022 \u2022 \u2022", "\u2014 \u2013 -", "<>"}) {
        EXPECT_TRUE(is_scene_break(line)) << line;
    }
    for (const char* line : {"**", "***a", "", "   ", "<> <>"}) EXPECT_FALSE(is_scene_break(line)) << line;
    // The length limit lies exactly here: 40 marks are still a break and 41 are not.
    EXPECT_TRUE(is_scene_break(std::string(40, '*')));
    EXPECT_FALSE(is_scene_break(std::string(41, '*')));
}

TEST(BlocksTest, RunsToHtmlNestsItalicInsideBold) {
    // The flags are italic, then bold. Bold stays open over "a" and "b"; its end also closes the
    // italic, which has to open again for "c".
    EXPECT_EQ(runs_to_html({{"a", false, true}, {"b", true, true}, {"c", true, false}}),
              "<strong>a<em>b</em></strong><em>c</em>");
    EXPECT_EQ(runs_to_html({{"x<y\nz", false, false}}), "x&lt;y<br>z");
    EXPECT_EQ(runs_to_html({{"i", true, false}, {"j", true, false}}), "<em>ij</em>");
}

TEST(BlocksTest, ToHtmlJoinsBlocksWithoutSeparators) {
    std::vector<StyledBlock> doc{
        {{{"Title", false, false}}, StyledBlock::Kind::heading, 2},
        {{{"Text", false, false}}, StyledBlock::Kind::paragraph, 1},
        {{}, StyledBlock::Kind::sceneBreak, 1},
    };
    EXPECT_EQ(to_html(doc), "<h2>Title</h2><p>Text</p><hr>");
    EXPECT_EQ(to_html({}), "");
}

}  // namespace
}  // namespace quenbar::blocks
