/*
 * Checks that flush_paragraph turns the collected lines into at most one styled paragraph and
 * empties the list, so the same list can collect the next one.
 */
#include <gtest/gtest.h>

#include "transfer/import/plain_paragraph.h"

namespace quenbar::import {
namespace {

using blocks::StyledBlock;
using blocks::StyledRun;

TEST(PlainParagraphTest, LinesJoinIntoOneParagraphWithEmphasis) {
    // The underscores open on one line and close on the next, so the emphasis has to cover the
    // joining space.
    std::vector<std::string> lines{"  It was _very", "dark_ indeed. "};
    std::vector<StyledBlock> paragraphs;
    flush_paragraph(lines, paragraphs);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0].kind, StyledBlock::Kind::paragraph);
    EXPECT_EQ(paragraphs[0].runs, (std::vector<StyledRun>{{"It was ", false, false}, {"very dark", true, false},
                                                          {" indeed.", false, false}}));
}

TEST(PlainParagraphTest, BlankLinesAddNothing) {
    std::vector<std::string> lines{" ", "\t"};
    std::vector<StyledBlock> paragraphs;
    flush_paragraph(lines, paragraphs);
    std::vector<std::string> none;
    flush_paragraph(none, paragraphs);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(paragraphs.empty());
}

}  // namespace
}  // namespace quenbar::import
