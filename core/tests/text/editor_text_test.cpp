/*
 * Checks the conversions between styled runs and the star-marked text a writer edits, along with
 * word counting, whitespace collapsing and percent encoding. Most tests walk a table of inputs and
 * stream the input or expected text on failure, so a broken row names itself. Reading and writing
 * emphasis are tested apart and then against each other.
 */
#include "text/editor_text.h"

#include <gtest/gtest.h>

namespace quenbar::blocks {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// StyledRun; elsewhere failures would not use it.
void PrintTo(const StyledRun& r, std::ostream* os) {
    *os << "[" << r.text << (r.italic ? " i" : "") << (r.bold ? " b" : "") << "]";
}
}  // namespace quenbar::blocks

namespace quenbar::editor_text {
namespace {

using blocks::StyledBlock;
using blocks::StyledRun;

// The flags are positional, italic before bold. Swapping them still compiles and quietly changes
// what the tables expect.
StyledRun plain(const char* t) { return {t, false, false}; }
StyledRun italic(const char* t) { return {t, true, false}; }
StyledRun bold(const char* t) { return {t, false, true}; }
StyledRun both(const char* t) { return {t, true, true}; }

TEST(EditorTextTest, HeadingLines) {
    struct Case {
        const char* line;
        std::optional<HeadingLine> expected;
    };
    // Four hashes are clamped to level 3, while seven make no heading. Closing hashes go only when
    // a space precedes them, so "C# notes" keeps its hash and "# ###" has no title left.
    const Case cases[] = {
        {"# Word", HeadingLine{1, "Word"}},
        {"#\tWord", HeadingLine{1, "Word"}},
        {"#Word", std::nullopt},
        {"#", std::nullopt},
        {"# ", std::nullopt},
        {"### Word #", HeadingLine{3, "Word"}},
        {"## Word ##", HeadingLine{2, "Word"}},
        {"#### Deep", HeadingLine{3, "Deep"}},
        {"####### Seven", std::nullopt},
        {"# ###", std::nullopt},
        {"# C# notes", HeadingLine{1, "C# notes"}},
        {" # Indented", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(heading_line(c.line), c.expected) << c.line;
}

TEST(EditorTextTest, ReadEmphasis) {
    struct Case {
        const char* text;
        bool underscores;
        std::vector<StyledRun> expected;
    };
    // Unmatched stars stay as text: in "**a*" one opening star pairs with the closer and the other
    // remains plain. A backslash disappears only before a character it can escape, so "\q" keeps
    // it. Underscores mark emphasis only when the flag is set, and not inside a word such as
    // snake_case_name.
    const Case cases[] = {
        {"", false, {}},
        {"**bold** then *it*", false, {bold("bold"), plain(" then "), italic("it")}},
        {"***both***", false, {both("both")}},
        {"**a*", false, {plain("*"), italic("a")}},
        {"*one **two** three*", false, {italic("one "), both("two"), italic(" three")}},
        {"2 * 3 * 4", false, {plain("2 * 3 * 4")}},
        {"un*frigging*believable", false, {plain("un"), italic("frigging"), plain("believable")}},
        {"snake_case_name and _word_", true, {plain("snake_case_name and "), italic("word")}},
        {"snake_case_name and _word_", false, {plain("snake_case_name and _word_")}},
        {"\\*not\\* \\q", false, {plain("*not* \\q")}},
        {"\\# title \\\\ \\_", false, {plain("# title \\ _")}},
        {"****four****", false, {plain("****four****")}},
        {"*never closed", false, {plain("*never closed")}},
        {"caf\u00e9 *\u00e9t\u00e9*", false, {plain("caf\u00e9 "), italic("\u00e9t\u00e9")}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_emphasis(c.text, c.underscores), c.expected) << c.text;
}

TEST(EditorTextTest, WriteEmphasis) {
    struct Case {
        std::vector<StyledRun> runs;
        const char* expected;
    };
    // Markers must touch the words, so the space of " lead" moves outside the stars. A blank plain
    // run between two italic runs does not close the italics. Going from italic to both closes one
    // star and opens three, which gives the four in "*a****b***".
    const Case cases[] = {
        {{plain("a "), bold("b"), plain(" c")}, "a **b** c"},
        {{italic("it "), plain("x")}, "*it* x"},
        {{italic("a"), both("b")}, "*a****b***"},
        {{plain("2*3\\4")}, "2\\*3\\\\4"},
        {{bold(" lead")}, " **lead**"},
        {{italic("a"), plain("  "), italic("b")}, "*a  b*"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(write_emphasis(c.runs), c.expected) << c.expected;

    std::string out = "word  ";
    close_emphasis(out, true, true);
    EXPECT_EQ(out, "word***  ");
    // escape_emphasis appends to its argument, so the earlier text has to be cleared first.
    out.clear();
    escape_emphasis(out, "a*b\\c");
    EXPECT_EQ(out, "a\\*b\\\\c");
}

TEST(EditorTextTest, EmphasisRoundTrip) {
    // Spaces at style boundaries sit in the plain runs here. A styled run that starts with a space
    // would not come back equal, because writing moves that space outside the markers.
    for (const auto& runs : std::vector<std::vector<StyledRun>>{
             {plain("Plain "), bold("bold"), plain(" and "), italic("italic"), plain(" end")},
             {both("all"), plain(" x "), italic("y")},
             {plain("stars * and \\ slashes")},
         }) {
        EXPECT_EQ(read_emphasis(write_emphasis(runs), false), runs) << write_emphasis(runs);
    }
}

TEST(EditorTextTest, ChapterText) {
    EXPECT_EQ(chapter_text("<h2>Title</h2><p>#hashtag</p><hr><p><strong>Bold</strong></p>"),
              "## Title\n\n\\#hashtag\n\n* * *\n\n**Bold**");
    EXPECT_EQ(chapter_text(""), "");
    EXPECT_EQ(chapter_text("<ul><li><a href=\"x\">link</a></li></ul><blockquote><p><em>q</em></p></blockquote>"),
              "link\n\n*q*");
}

TEST(EditorTextTest, CountWordsOverBlocks) {
    // Runs are joined before counting, so "wo" and "rd" make one word, while a block boundary
    // always separates "end" from "start".
    EXPECT_EQ(count_words({}), 0u);
    EXPECT_EQ(count_words({StyledBlock{}}), 0u);
    EXPECT_EQ(count_words({{{plain("wo"), bold("rd")}, StyledBlock::Kind::paragraph, 1}}), 1u);
    EXPECT_EQ(count_words({{{plain("end")}, StyledBlock::Kind::paragraph, 1},
                           {{plain("start")}, StyledBlock::Kind::paragraph, 1}}),
              2u);
}

TEST(EditorTextTest, CollapseWhitespace) {
    EXPECT_EQ(collapse_whitespace("  a\n\tb  c "), "a b c");
    EXPECT_EQ(collapse_whitespace(" \u00a0\u2028\u3000 "), "");
    EXPECT_EQ(collapse_whitespace("x\u0085y"), "x y");
}

TEST(EditorTextTest, PercentEncoding) {
    std::string out;
    for (unsigned char b : std::string("a b&\u00e9-_.!~*'()Z9")) out += help::percent_encode_byte(b);
    EXPECT_EQ(out, "a%20b%26%C3%A9-_.!~*'()Z9");
}

}  // namespace
}  // namespace quenbar::editor_text
