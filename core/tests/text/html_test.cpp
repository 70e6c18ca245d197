/*
 * Follows HTML from entity decoding and text escaping up to whole fragments turned into styled
 * blocks. The fragment table fixes which tags open blocks, which content is dropped, and when a
 * "<" is plain text. A last test feeds a long run of broken tags, where the input has to survive
 * unchanged.
 */
#include "text/html.h"

#include <gtest/gtest.h>

namespace quenbar::blocks {
// Lets GoogleTest print a block readably. The level is cast to int because a uint8_t would stream
// as a character.
void PrintTo(const StyledBlock& b, std::ostream* os) {
    *os << "{kind " << static_cast<int>(b.kind) << " level " << int(b.level) << ":";
    for (const auto& r : b.runs) *os << " [" << r.text << (r.italic ? " i" : "") << (r.bold ? " b" : "") << "]";
    *os << "}";
}
}  // namespace quenbar::blocks

namespace quenbar::html {
namespace {

using blocks::StyledBlock;
using blocks::StyledRun;
using Kind = StyledBlock::Kind;

TEST(HtmlTest, DecodeEntities) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Decoding is a single pass, so "&amp;amp;" yields "&amp;" and not "&". Zero, surrogates and
    // values above 0x10FFFF leave the reference as written, names are case-sensitive, and a plus
    // sign before decimal digits is accepted. After an "&" that starts nothing, reading resumes at
    // the next character, which is why "&&lt;" still decodes its second half.
    const Case cases[] = {
        {"no references", "no references"},
        {"&amp;", "&"},
        {"&amp;amp;", "&amp;"},
        {"&lt;p&gt;", "<p>"},
        {"&#101;&#x65;&#X65;&#+101;", "eeee"},
        {"&#0;", "&#0;"},
        {"&#xD800;", "&#xD800;"},
        {"&#x110000;", "&#x110000;"},
        {"&#99999999999;", "&#99999999999;"},
        {"&#;&#x;", "&#;&#x;"},
        {"&AMP; &Eacute;", "&AMP; &Eacute;"},
        {"&x; after", "&x; after"},
        {"&nbsp;&copy;&eacute;&egrave;&hellip;&mdash;&ndash;", "\u00a0\u00a9\u00e9\u00e8\u2026\u2014\u2013"},
        {"&ldquo;&rdquo;&lsquo;&rsquo;&quot;&apos;", "\u201c\u201d\u2018\u2019\"'"},
        {"&123456789012;", "&123456789012;"},   // ";" 13 bytes away
        {"&#0000000101;", "e"},                  // ";" exactly 12 bytes away
        {"& &amp", "& &amp"},
        {"&&lt;", "&<"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_entities(c.in), c.out) << c.in;
}

TEST(HtmlTest, EscapeText) {
    EXPECT_EQ(escape_text("a<b & 'c' \"d\" >"), "a&lt;b &amp; 'c' \"d\" &gt;");
}

StyledRun plain(const char* t) { return {t, false, false}; }
StyledRun italic(const char* t) { return {t, true, false}; }
StyledRun bold(const char* t) { return {t, false, true}; }
// Paragraphs and scene breaks are built with level 1; headings alone vary it.
StyledBlock paragraph(std::vector<StyledRun> runs) { return {std::move(runs), Kind::paragraph, 1}; }
StyledBlock heading(uint8_t level, std::vector<StyledRun> runs) { return {std::move(runs), Kind::heading, level}; }
StyledBlock scene_break() { return {{}, Kind::sceneBreak, 1}; }

TEST(HtmlTest, FragmentBlocks) {
    struct Case {
        const char* html;
        bool line_breaks;
        std::vector<StyledBlock> expected;
    };
    // A "<" followed by a space or "=" is text, yet "<3 hidden>" is dropped like a tag. A <br>
    // splits the block and keeps its kind, so an h1 becomes two h1 blocks, unless line_breaks
    // turns it into a newline. No-break spaces are trimmed at the edges but kept inside.
    // Self-closed <i/> and <h2/> style nothing after them, and blocks without visible text vanish.
    const Case cases[] = {
        {"<p>One</p><p><em>two</em> more words</p>", false,
         {paragraph({plain("One")}), paragraph({italic("two"), plain(" more words")})}},
        {"<h4>Deep</h4>", false, {heading(3, {plain("Deep")})}},
        {"<h2>Title</h2>after", false, {heading(2, {plain("Title")}), paragraph({plain("after")})}},
        {"one<br>two", false, {paragraph({plain("one")}), paragraph({plain("two")})}},
        {"<h1>one<br>two</h1>", false, {heading(1, {plain("one")}), heading(1, {plain("two")})}},
        {"one<br>two", true, {paragraph({plain("one\ntwo")})}},
        {"<script><p>x</p><script>y</script></script>word", false, {paragraph({plain("word")})}},
        {"<head><title>T</title></head><p>Body</p>", false, {paragraph({plain("Body")})}},
        {"a < b", false, {paragraph({plain("a < b")})}},
        {"a <= b", false, {paragraph({plain("a <= b")})}},
        {"a <3 hidden> b", false, {paragraph({plain("a  b")})}},  // each piece collapses on its own
        {"x < y > z", false, {paragraph({plain("x < y > z")})}},
        {"<hr>", false, {scene_break()}},
        {"<p>* * *</p>", false, {scene_break()}},
        {"<p>  lots \n of\t space  </p>", false, {paragraph({plain("lots of space")})}},
        {"<p>&nbsp;kept&nbsp;&nbsp;nbsp</p>", false, {paragraph({plain("kept\u00a0\u00a0nbsp")})}},
        {"<b>bold <i>both</i></b> plain", false,
         {paragraph({bold("bold "), {"both", true, true}, plain(" plain")})}},
        {"</i>x<i/>y", false, {paragraph({plain("xy")})}},
        {"<p a='>'>q</p>", false, {paragraph({plain("q")})}},
        {"<h2/>x", false, {paragraph({plain("x")})}},
        {"a<!-- c -->b<!-- open", false, {paragraph({plain("ab")})}},
        {"<p>&lt;tag&gt;</p>", false, {paragraph({plain("<tag>")})}},
        {"<p> </p><p></p>", false, {}},
        {"</ >x", false, {paragraph({plain("</ >x")})}},
    };
    for (const Case& c : cases) EXPECT_EQ(fragment_blocks(c.html, c.line_breaks), c.expected) << c.html;
}

}  // namespace
}  // namespace quenbar::html

namespace quenbar::html {
namespace {

TEST(HtmlTest, FragmentOfOnlyBrokenTagsIsText) {
    // Quotes hide every "<" from the scan that starts before it, so no tag closes.
    std::string html;
    // This makes 60,000 characters with 20,000 "<" signs. Scanning from each one to the end would
    // read about 600 million characters. The string holds no whitespace or entities, so the result
    // can be compared with the input directly.
    for (int i = 0; i < 20000; ++i) html += "<\"'";
    auto blocks = fragment_blocks(html, false);
    // An ASSERT is needed here because the next lines index blocks[0].
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].runs.size(), 1u);
    EXPECT_EQ(blocks[0].runs[0].text, html);
}

}  // namespace
}  // namespace quenbar::html
