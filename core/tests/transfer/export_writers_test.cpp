/*
 * Compares the exact text that the Markdown, Word and XML writers make of small inputs held in
 * memory, with no library or file involved. Markdown cases go from HTML through the document model
 * to the writer, while the Word cases call the paragraph writer directly with runs and layout
 * values. Expected strings are complete, so a change in order, spacing or escaping shows up.
 */
#include <gtest/gtest.h>

#include "transfer/export/docx_package.h"
#include "transfer/export/markdown_writer.h"
#include "transfer/export/xml_text.h"
#include "text/document.h"

namespace quenbar::export_ {
namespace {

Mark bold() { return Mark{Mark::bold{}}; }
Mark italic() { return Mark{Mark::italic{}}; }

TEST(MarkdownWriter, ChapterBodies) {
    struct Case {
        const char* html;
        const char* markdown;
    };
    // Only what Markdown would misread is escaped: "1." would start a list, while "12 apples" has
    // no dot and stays. A fence is one backtick longer than the longest run in the code, so three
    // inside give four outside. Headings drop two levels, h1 to "###".
    const std::vector<Case> cases{
        {"<p>1. First</p><p>12 apples</p><p>-dash</p><p>+plus</p><p>#tag</p><p>&gt;quote</p>",
         "1\\. First\n\n12 apples\n\n\\-dash\n\n\\+plus\n\n\\#tag\n\n\\>quote"},
        {"<p>a*b_c\\d`e</p>", "a\\*b\\_c\\\\d\\`e"},
        {"<ul><li><p>one</p></li><li><p>two</p></li></ul><p>after</p>", "- one\n- two\n\nafter"},
        {"<ol start=\"5\"><li><p>five</p></li><li><p>six</p></li></ol>", "5. five\n6. six"},
        {"<blockquote><ul><li><p>quoted item</p></li></ul></blockquote>", "> - quoted item"},
        {"<ul><li><p>outer</p><ul><li><p>inner</p></li></ul></li></ul>", "- outer\n  - inner"},
        {"<pre><code>a ``` b</code></pre>", "````\na ``` b\n````"},
        {"<pre><code>plain</code></pre>", "```\nplain\n```"},
        {"<h6>Deep</h6><h1>Top</h1><hr>", "######## Deep\n\n### Top\n\n* * *"},
        {"<p>line<br>next</p>", "line\\\nnext"},
    };
    for (const auto& c : cases) EXPECT_EQ(markdown_body(document::from_html(c.html)), c.markdown) << c.html;
}

TEST(MarkdownWriter, InlineRuns) {
    EXPECT_EQ(markdown_run({"x", {bold(), italic()}}), "***x***");
    // An unescaped "]" would end the link's text, and an unescaped ")" its target.
    EXPECT_EQ(markdown_run({"a]b", {Mark{Mark::link{"http://x.org/a\\b)c"}}}}), "[a\\]b](http://x.org/a\\\\b\\)c)");
    // Underline, strike and code add nothing to a run here.
    EXPECT_EQ(markdown_run({"u", {Mark{Mark::underline{}}, Mark{Mark::strike{}}, Mark{Mark::code{}}}}), "u");
}

TEST(DocxParagraph, PropertiesInSchemaOrderEachOnce) {
    std::string body;
    // The marks come shuffled and bold comes twice, yet each property must appear once and in the
    // order the Word schema fixes. The empty run still gets its run element.
    docx::document_xml(body, 2,
                       {{"x", {Mark{Mark::underline{}}, bold(), Mark{Mark::code{}}, italic(), Mark{Mark::strike{}}, bold()}},
                        {"", {}}},
                       {.space_before = 1, .space_after = 2, .first_line_indent = 3, .left_indent = 4,
                        .centered = true, .page_break_before = true});
    EXPECT_EQ(body,
              "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:pageBreakBefore/><w:spacing w:before=\"1\" w:after=\"2\" "
              "w:line=\"480\" w:lineRule=\"auto\"/><w:ind w:left=\"4\" w:firstLine=\"3\"/><w:jc w:val=\"center\"/></w:pPr>"
              "<w:r><w:rPr><w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\"/><w:b/><w:i/><w:strike/>"
              "<w:u w:val=\"single\"/></w:rPr><w:t xml:space=\"preserve\">x</w:t></w:r>"
              "<w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\"></w:t></w:r></w:p>");
}

TEST(DocxParagraph, RightToLeftMarksTheParagraphAndEveryRun) {
    std::string body;
    // The direction elements have fixed places too: w:bidi between page break and spacing, w:rtl
    // last in the run, even in a run without marks.
    docx::document_xml(body, 0, {{"x", {italic(), bold(), Mark{Mark::underline{}}}}, {"y", {}}},
                       {.page_break_before = true, .right_to_left = true});
    EXPECT_EQ(body,
              "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:pageBreakBefore/><w:bidi/><w:spacing w:before=\"0\" "
              "w:after=\"0\" w:line=\"480\" w:lineRule=\"auto\"/><w:ind w:left=\"0\" w:firstLine=\"0\"/></w:pPr>"
              "<w:r><w:rPr><w:b/><w:bCs/><w:i/><w:iCs/><w:u w:val=\"single\"/><w:rtl/></w:rPr>"
              "<w:t xml:space=\"preserve\">x</w:t></w:r>"
              "<w:r><w:rPr><w:rtl/></w:rPr><w:t xml:space=\"preserve\">y</w:t></w:r></w:p>");
}

TEST(DocxParagraph, BreaksEscapesAndForbiddenCharacters) {
    std::string body;
    // A newline closes the text element, adds a break and opens another, so the final one leaves
    // an empty element. The form feed and \x01 vanish, the tab stays, and quotes need no escape
    // outside attributes.
    docx::document_xml(body, 0, {{"a\nb <&> \"q\" 'a'\x0c\x01\tz\n", {}}}, {});
    EXPECT_EQ(body,
              "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"480\" "
              "w:lineRule=\"auto\"/><w:ind w:left=\"0\" w:firstLine=\"0\"/></w:pPr><w:r><w:rPr></w:rPr>"
              "<w:t xml:space=\"preserve\">a</w:t><w:br/><w:t xml:space=\"preserve\">b &lt;&amp;&gt; \"q\" 'a'\tz</w:t>"
              "<w:br/><w:t xml:space=\"preserve\"></w:t></w:r></w:p>");
}

TEST(XmlText, EscapesAndDropsWhatXmlForbids) {
    EXPECT_EQ(xml_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    using namespace std::string_literals;
    // The s suffix keeps the zero byte, where a plain literal would end. The stray \xff isn't
    // UTF-8 and becomes U+FFFD instead of vanishing.
    EXPECT_EQ(xml_allowed("a\x00\x08\x0b\x0c\x1f\t\n\r\u00e9\uffff\ufffe\u0085z\xff"s),
              "a\t\n\r\u00e9\u0085z\ufffd");
}

}  // namespace
}  // namespace quenbar::export_
