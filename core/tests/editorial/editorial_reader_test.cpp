/*
 * Checks how a quotation is found again in a chapter. Blocks are flattened into one text with
 * collapsed white space, in which each character remembers its source offset; a quote is searched
 * there and the match is turned back into spans per block. The last test asks the same of chapters
 * stored in a library, where evidence that cannot be placed gives false and not an error.
 */
#include <gtest/gtest.h>

#include "text/document.h"
#include "editorial/reader.h"
#include "support/editorial_library.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::reader {
namespace {

// Makes one block with a single unformatted run from each text, so offsets in a block are offsets
// in its string.
std::vector<DocBlock> blocks(const std::vector<std::string>& texts) {
    std::vector<DocBlock> out;
    for (const auto& text : texts) {
        DocBlock block;
        block.runs.push_back(TextRun{text, {}});
        out.push_back(block);
    }
    return out;
}

std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) text_helpers::append_utf8(out, c);
    return out;
}

TEST(EditorialFlattenTest, SeparatorsAndCollapsedSpace) {
    auto flat = flatten_blocks(blocks({"One", "Two"}));
    // A separator stands before, between and after the blocks, at 0, 4 and 8. No blocks at all
    // give an empty text, without even one separator.
    EXPECT_EQ(utf8(flat.text), " One Two ");
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < flat.chars.size(); ++i)
        if (flat.chars[i].separator) separators.push_back(i);
    EXPECT_EQ(separators, (std::vector<std::size_t>{0, 4, 8}));

    flat = flatten_blocks(blocks({"  a \t b  ", "c"}));
    // A run of white space keeps only its first character. After b that is the trailing space,
    // which also takes in the separator before c, so index 4 is not marked as one.
    EXPECT_EQ(utf8(flat.text), " a b c ");
    EXPECT_EQ(flat.chars[2].offset, 3u);  // the space right after a
    EXPECT_EQ(flat.chars[4].offset, 7u);  // the first trailing space
    EXPECT_FALSE(flat.chars[4].separator);
    EXPECT_TRUE(flatten_blocks({}).text.empty());
}

TEST(EditorialLocateTest, Cases) {
    struct Case {
        std::vector<std::string> texts;
        std::string quote;
        std::optional<uint32_t> occurrence;
        std::vector<TextSpan> spans;
    };
    // Spans are block, start and exclusive end, counted in UTF-16 units: the emoji takes two, so
    // "word" starts at 3. Letter case and the shape of apostrophes must match, white space need
    // not. Occurrences may overlap, so "aa" is in "aaaa" at 0, 1 and 2. Without an occurrence
    // number the quote has to be unique, and a match across two blocks gives one span in each.
    const std::vector<Case> cases{
        {{"the old  house"}, "old \t\n house", std::nullopt, {{0, 4, 14}}},
        {{"the old house"}, "Old house", std::nullopt, {}},
        {{"don\u2019t go"}, "don't", std::nullopt, {}},
        {{"aaaa"}, "aa", 0u, {{0, 0, 2}}},
        {{"aaaa"}, "aa", 1u, {{0, 1, 3}}},
        {{"aaaa"}, "aa", 2u, {{0, 2, 4}}},
        {{"aaaa"}, "aa", 3u, {}},
        {{"aaaa"}, "aa", std::nullopt, {}},
        {{"first end", "next start"}, "end next", std::nullopt, {{0, 6, 9}, {1, 0, 4}}},
        {{"\U0001F600 word"}, "word", std::nullopt, {{0, 3, 7}}},
        {{"text"}, "  ", std::nullopt, {}},
        {{}, "x", std::nullopt, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locate_occurrence(flatten_blocks(blocks(c.texts)), c.quote, c.occurrence), c.spans) << c.quote;
}

TEST(EditorialAnchorTest, AnswersFalseForWhatCannotAnchor) {
    testing::EditorialLibrary lib;
    const std::string long_text(2001, 'x');
    const std::string book =
        lib.take_in("Anchor", testing::paragraphs_chapters({{"One", {"Plain words here.", long_text}}}));
    const std::string other = lib.take_in("Other", testing::paragraphs_chapters({{"One", {"Plain words here."}}}));
    // The query result ends in a newline, so only the 36 characters of the id are kept.
    const std::string chapter = lib.sql("SELECT id FROM chapter WHERE project_id='" + book + "'").substr(0, 36);
    const std::string foreign = lib.sql("SELECT id FROM chapter WHERE project_id='" + other + "'").substr(0, 36);
    auto lock = lib.library->lock();
    auto& c = lock.connection();
    EXPECT_TRUE(anchor_evidence(c, book, {chapter, "", "words  here", std::nullopt}));
    EXPECT_FALSE(anchor_evidence(c, book, {chapter, "", " ", std::nullopt}));
    // The quote is in the chapter word for word, so it is refused for its length of 2001 alone.
    EXPECT_FALSE(anchor_evidence(c, book, {chapter, "", long_text, std::nullopt}));
    // "Plain" does occur in this chapter, but the chapter belongs to the other book.
    EXPECT_FALSE(anchor_evidence(c, book, {foreign, "", "Plain", std::nullopt}));
    EXPECT_FALSE(anchor_evidence(c, book, {"gone", "", "Plain", std::nullopt}));
}

}  // namespace
}  // namespace quenbar::editorial::reader
