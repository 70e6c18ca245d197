/*
 * Checks what pasted text turns into: Markdown-style emphasis becomes marks on text runs, and bare
 * web and mail addresses become links. Small helpers build one-paragraph documents, so most
 * conversion tests compare just the runs that convert_paste gives back. Further tests call the
 * address functions directly: find_links for a text that is one address, trailing_link for an
 * address just before the end of a text, and link_finder::find for hits inside running text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/link_finder.h"
#include "transfer/paste.h"

namespace quenbar::paste {
namespace {

Mark bold() { return Mark{Mark::bold{}}; }
Mark italic() { return Mark{Mark::italic{}}; }
Mark code() { return Mark{Mark::code{}}; }
Mark link(const std::string& href) { return Mark{Mark::link{href}}; }

// Wraps the runs in a document with a single paragraph block, the smallest input convert_paste
// takes here.
Document paragraph(std::vector<TextRun> runs) {
    return Document{{DocBlock{BlockType{BlockType::paragraph{}}, {}, std::move(runs)}}};
}

// Pastes text as one run without marks and returns the runs of the first block. The optional
// before is the text in front of the paste, which decides whether a marker at the very start may
// open emphasis.
std::vector<TextRun> converted(const std::string& text, std::optional<std::string> before = std::nullopt) {
    return convert_paste(paragraph({{text, {}}}), before).blocks.at(0).runs;
}

TEST(PasteConvert, EmphasisRules) {
    EXPECT_EQ(converted("a **b** c"), (std::vector<TextRun>{{"a ", {}}, {"b", {bold()}}, {" c", {}}}));
    EXPECT_EQ(converted("**b** and _i_"), (std::vector<TextRun>{{"b", {bold()}}, {" and ", {}}, {"i", {italic()}}}));
    // Asterisks directly after a letter don't open emphasis, so the text stays as typed.
    EXPECT_EQ(converted("x**b**"), (std::vector<TextRun>{{"x**b**", {}}}));
    // The same rule reaches across the paste point: after "end " the marker follows a space and
    // opens, while after "end" on the next line it follows a letter and stays literal.
    EXPECT_EQ(converted("**b**", "end "), (std::vector<TextRun>{{"b", {bold()}}}));
    EXPECT_EQ(converted("**b**", "end"), (std::vector<TextRun>{{"**b**", {}}}));
    // A space right after the opening marker stops it from opening, and code marks around nothing
    // but spaces are left alone too.
    EXPECT_EQ(converted("** b**"), (std::vector<TextRun>{{"** b**", {}}}));
    EXPECT_EQ(converted("`  `"), (std::vector<TextRun>{{"`  `", {}}}));
    EXPECT_EQ(converted("~~s~~ ==h=="),
              (std::vector<TextRun>{{"s", {Mark{Mark::strike{}}}}, {" ", {}}, {"h", {Mark{Mark::highlight{}}}}}));

    // A run already marked as code passes through whole: neither the asterisks nor a.com is
    // converted.
    const auto kept = convert_paste(paragraph({{"**x** a.com", {code()}}}), std::nullopt).blocks[0].runs;
    EXPECT_EQ(kept, (std::vector<TextRun>{{"**x** a.com", {code()}}}));
    // Inside an existing link emphasis still applies, with italic added after the link mark.
    // example.com gets no link of its own and keeps the target it already had.
    const auto linked = convert_paste(paragraph({{"*x* example.com", {link("https://e.org")}}}), std::nullopt).blocks[0].runs;
    EXPECT_EQ(linked, (std::vector<TextRun>{{"x", {link("https://e.org"), italic()}}, {" example.com", {link("https://e.org")}}}));
    // Code blocks are skipped as a whole, so the document comes back equal to the input.
    Document code_block{{DocBlock{BlockType{BlockType::codeBlock{}}, {}, {{"**x** example.com", {}}}}}};
    EXPECT_EQ(convert_paste(code_block, std::nullopt), code_block);
}

TEST(PasteConvert, Links) {
    EXPECT_EQ(converted("see example.com now"),
              (std::vector<TextRun>{{"see ", {}}, {"example.com", {link("http://example.com")}}, {" now", {}}}));
    // The full stop that ends the sentence stays outside the link, in a run of its own.
    EXPECT_EQ(converted("mail ann@example.org."),
              (std::vector<TextRun>{{"mail ", {}}, {"ann@example.org", {link("mailto:ann@example.org")}}, {".", {}}}));
    struct Case {
        std::string text;
        std::optional<std::string> target;
    };
    const std::vector<Case> cases{
        {"example.com", "http://example.com"},
        {"example.notatld", std::nullopt},
        {"localhost:8080", std::nullopt},
        {"ann@example.org", "mailto:ann@example.org"},
        {"gopher://example.com", std::nullopt},
        {"HTTPS://Example.com/a", "HTTPS://Example.com/a"},
        {"  www.example.com/path?q=1  ", "http://www.example.com/path?q=1"},
        {"пример.рф", "http://пример.рф"},
        {"a sentence with example.com in it", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(find_links(c.text), c.target) << c.text;
}

TEST(PasteOptions, TrailingAddress) {
    const auto span = trailing_link("see (example.com) ");
    ASSERT_TRUE(span);
    // "see (" takes 5 units and example.com 11, so the span runs from 5 to 16 and leaves out both
    // brackets and the closing space.
    EXPECT_EQ(span->start, 5u);
    EXPECT_EQ(span->end, 16u);
    EXPECT_EQ(span->href, "http://example.com");
    // With nothing typed after it, the address is not reported.
    EXPECT_FALSE(trailing_link("see example.com"));
    const auto emoji = trailing_link("😀 example.com ");
    ASSERT_TRUE(emoji);
    // Offsets count UTF-16 units: the emoji takes two and the space one, which makes 3. Counting
    // UTF-8 bytes would give 5.
    EXPECT_EQ(emoji->start, 3u);
}

TEST(LinkFinder, HitsInText) {
    // The closing bracket belongs to the first address because its partner is inside it, while the
    // full stop and the exclamation mark are left out.
    const std::string text = "Go to https://a.org/x_(y). Or b.co, or mail c@d.io!";
    const auto hits = link_finder::find(text);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(text.substr(hits[0].start, hits[0].end - hits[0].start), "https://a.org/x_(y)");
    EXPECT_EQ(text.substr(hits[1].start, hits[1].end - hits[1].start), "b.co");
    EXPECT_EQ(text.substr(hits[2].start, hits[2].end - hits[2].start), "c@d.io");
    EXPECT_TRUE(hits[2].email);
    // A decimal number and an abbreviation have dots between characters too, but must not count as
    // hosts.
    EXPECT_TRUE(link_finder::find("no address here, just 3.14 and e.g").empty());
}

}  // namespace
}  // namespace quenbar::paste
