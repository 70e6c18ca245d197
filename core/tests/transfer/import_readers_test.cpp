/*
 * Feeds small documents built in memory to the readers for Word, OpenDocument, EPUB, RTF and plain
 * or Markdown text. The readers yield the same kind of block list, and most tests render it to
 * HTML so that block kind, heading level and emphasis are compared in one string. Damaged or
 * excessive input has to end in an exception. The last test checks the XML tree parser directly,
 * including its refusal of doctypes and its node limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/archive/zip_reader.h"
#include "text/blocks.h"
#include "transfer/import/docx_reader.h"
#include "transfer/import/epub_reader.h"
#include "transfer/import/odt_reader.h"
#include "transfer/import/rtf_reader.h"
#include "transfer/import/text_reader.h"
#include "support/zip_archive.h"
#include "shared/xml/xml_reader.h"

namespace quenbar::import {
namespace {

using testing::make_zip;

// Views the string's bytes without copying them, so the string must outlive the span. A temporary
// passed inside a call lasts until that whole expression ends.
std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Wraps the body in the smallest usable package. The styles part is added only when given, so a
// test can also cover a package without one. The namespace addresses are made up, so reading must
// not depend on Word's real ones.
std::vector<uint8_t> docx(const std::string& body, const std::string& styles = "") {
    std::vector<testing::ZipMember> members{
        {"word/document.xml",
         R"(<?xml version="1.0"?><w:document xmlns:w="urn:w" xmlns:mc="urn:mc"><w:body>)" + body +
             "</w:body></w:document>"}};
    if (!styles.empty()) members.push_back({"word/styles.xml", R"(<w:styles xmlns:w="urn:w">)" + styles + "</w:styles>"});
    return make_zip(members);
}

std::string html(const ImportedText& text) { return blocks::to_html(text.blocks); }

TEST(DocxReader, ParagraphsMarksStylesAndSkippedContent) {
    // The style's name, not its id, decides the level: "T" is a title and "C" a level 1 heading.
    // "heading 9" is capped at level 3, while "heading 10" is no heading level and stays a
    // paragraph.
    const std::string styles =
        R"(<w:style w:styleId="T"><w:name w:val="Title"/></w:style>)"
        R"(<w:style w:styleId="C"><w:name w:val="Chapter Title"/></w:style>)"
        R"(<w:style w:styleId="H10"><w:name w:val="heading 10"/></w:style>)"
        R"(<w:style w:styleId="H9"><w:name w:val="heading 9"/></w:style>)";
    // The deletions are nested on purpose: the end of the inner one must not end the skipping, or
    // "gone too" would appear. Field instructions and page breaks leave nothing behind, and a bold
    // mark with the value "false" does not count as bold.
    const std::string body =
        R"(<w:p><w:pPr><w:pStyle w:val="T"/></w:pPr><w:r><w:t> The Book </w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="C"/></w:pPr><w:r><w:t>One</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve"> soft </w:t></w:r><w:r><w:rPr><w:b w:val="1"/></w:rPr><w:t xml:space="preserve">hard </w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:br w:type="page"/><w:del><w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:t>gone too</w:t></w:r></w:del></w:r></w:p>)"
        R"(<w:p><w:r><w:rPr><w:b w:val="false"/></w:rPr><w:instrText>PAGE</w:instrText><w:t>x &amp; &#233;</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:drawing><w:t>caption</w:t></w:drawing><mc:AlternateContent><w:t>alt</w:t></mc:AlternateContent></w:r></w:p>)"
        R"(<w:p><w:r><w:t>* * *</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="H10"/></w:pPr><w:r><w:t>Ten</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="H9"/></w:pPr><w:r><w:t>Nine</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="T"/></w:pPr><w:r><w:t>Second title</w:t></w:r></w:p>)";
    const ImportedText text = read_docx(docx(body, styles));
    // The first title paragraph becomes the book title and leaves the blocks. The second one, at
    // the end, stays as a level 1 heading.
    EXPECT_EQ(text.title, "The Book");
    EXPECT_EQ(html(text),
              "<h1>One</h1><p><em>soft </em><strong>hard</strong></p><p>a<br>b</p><p>x &amp; é</p><hr>"
              "<p>Ten</p><h3>Nine</h3><h1>Second title</h1>");
    // The drawing and the alternate content are both skipped, yet the note about pictures appears
    // once. Their paragraph is then empty and adds no block.
    EXPECT_EQ(text.notes, std::vector<std::string>{pictures_note});
    EXPECT_TRUE(text.has_headings);
}

TEST(DocxReader, StyleIdsWithoutStylesPartAndEmptyPictures) {
    // With no styles part to look in, the id "Heading2" itself gives the level. The empty picture
    // element must end its own skipping at once, or "kept" would be lost.
    const ImportedText text = read_docx(docx(
        R"(<w:p><w:pPr><w:pStyle w:val="Heading2"/></w:pPr><w:r><w:t>Two</w:t></w:r></w:p><w:p><w:r><w:pict/><w:t>kept</w:t></w:r></w:p>)"));
    EXPECT_EQ(html(text), "<h2>Two</h2><p>kept</p>");
    EXPECT_EQ(text.notes.size(), 1u);
}

TEST(DocxReader, RefusesWhatIsNotAWordDocument) {
    // In order: no archive at all, an archive without the main part, elements left open, a doctype
    // with an entity, and a byte that is not valid UTF-8.
    const std::vector<std::vector<uint8_t>> bad{
        std::vector<uint8_t>{'n', 'o', 't', ' ', 'z', 'i', 'p'},
        make_zip({{"other.xml", "<a/>"}}),
        make_zip({{"word/document.xml", "<w:document><w:p>"}}),
        make_zip({{"word/document.xml", "<!DOCTYPE d [<!ENTITY a \"x\">]><d>&a;</d>"}}),
        make_zip({{"word/document.xml", "<d>\xff</d>"}}),
    };
    for (const auto& bytes : bad) EXPECT_ANY_THROW(read_docx(bytes));
}

TEST(OdtReader, StylesAlongParentChainsAndSkippedContent) {
    // "Slanted" lives in styles.xml while its child P1 is in content.xml, so the parent chain has
    // to cross the two parts. Oblique counts as italic.
    const std::string styles = R"(<office:document-styles xmlns:style="s" xmlns:fo="f"><style:style style:name="Slanted"><style:text-properties fo:font-style="oblique"/></style:style></office:document-styles>)";
    // P1 adds weight 700 to the inherited slant and comes out bold and italic; weight 500 is not
    // enough for bold. The footnote, the comment and the tracked deletion are skipped with the
    // paragraphs inside them.
    const std::string content =
        R"(<office:document-content xmlns:office="o" xmlns:text="t" xmlns:style="s" xmlns:fo="f"><office:automatic-styles>)"
        R"(<style:style style:name="P1" style:parent-style-name="Slanted"><style:text-properties fo:font-weight="700"/></style:style>)"
        R"(<style:style style:name="B"><style:text-properties fo:font-weight="bold"/></style:style>)"
        R"(<style:style style:name="I"><style:text-properties fo:font-style="italic"/></style:style>)"
        R"(<style:style style:name="W5"><style:text-properties fo:font-weight="500"/></style:style>)"
        R"(</office:automatic-styles><office:body><office:text>)"
        R"(<text:h text:outline-level="5">Deep</text:h><text:h>Top</text:h>)"
        R"(<text:p text:style-name="P1">both</text:p>)"
        R"(<text:p text:style-name="B">A<text:s/>B<text:span text:style-name="I">c</text:span><text:line-break/>d<text:note><text:p>foot</text:p></text:note></text:p>)"
        R"(<text:p text:style-name="W5">plain</text:p><office:annotation><text:p>comment</text:p></office:annotation>)"
        R"(<text:tracked-changes><text:p>deleted</text:p></text:tracked-changes><text:h>* * *</text:h>)"
        R"(</office:text></office:body></office:document-content>)";
    const ImportedText text = read_odt(make_zip({{"styles.xml", styles}, {"content.xml", content}}));
    // Six blocks remain: two headings, three paragraphs and the scene break. The check must stop
    // the test here, because the lines below index up to 5.
    ASSERT_EQ(text.blocks.size(), 6u);
    // The paragraph style makes the whole line bold and the span adds italic to "c" alone. The
    // space element becomes a real space.
    EXPECT_EQ(blocks::to_html({text.blocks[3]}), "<p><strong>A B<em>c</em><br>d</strong></p>");
    EXPECT_EQ(blocks::to_html({text.blocks[2]}), "<p><strong><em>both</em></strong></p>");
    EXPECT_EQ(blocks::to_html({text.blocks[4]}), "<p>plain</p>");
    // The asterisks are marked up as a heading, but the scene break rule wins over the heading.
    EXPECT_EQ(text.blocks[5].kind, ImportBlock::Kind::sceneBreak);
    // Outline level 5 is capped at 3.
    EXPECT_EQ(text.blocks[0].level, 3);
    EXPECT_TRUE(text.has_headings);
    EXPECT_ANY_THROW(read_odt(make_zip({{"styles.xml", styles}})));
}

TEST(EpubReader, SpineOrderInsertedHeadingsAndPaths) {
    const std::string container =
        R"(<container><rootfiles><rootfile full-path="OEBPS/content.opf"/></rootfiles></container>)";
    // Paths in the manifest are relative to the folder of the package file.
    // "Text/ch%201.xhtml#top" is decoded and loses its fragment to give "OEBPS/Text/ch 1.xhtml",
    // and "../Text/b.xhtml" climbs out to "Text/b.xhtml". The spine also lists a picture, a
    // repeated item and the unknown "zz"; none of them may add text or stop the import.
    const std::string opf =
        R"(<package><metadata><dc:title xmlns:dc="d"> My Book </dc:title></metadata><manifest>)"
        R"(<item id="a" href="Text/ch%201.xhtml#top" media-type="application/xhtml+xml"/>)"
        R"(<item id="b" href="../Text/b.xhtml" media-type="application/xhtml+xml"/>)"
        R"(<item id="cover" href="cover.xhtml" media-type="application/xhtml+xml"/>)"
        R"(<item id="img" href="i.png" media-type="image/png"/></manifest><spine>)"
        R"(<itemref idref="cover"/><itemref idref="img"/><itemref idref="a"/><itemref idref="a"/><itemref idref="b"/><itemref idref="zz"/></spine></package>)";
    // This page has no heading, so its head title is inserted as one.
    const std::string a = R"(<html><head><title>Prologue</title></head><body><p>Before <i>it</i> all.</p></body></html>)";
    // Text comes before the first heading here, so that heading's words are inserted above the
    // epigraph as level 1, and the original level 2 heading stays in place.
    const std::string b = R"(<html><body><p>Epigraph</p><h2>Chapter One</h2><p>a<br/>b</p><hr/></body></html>)";
    const std::string cover = R"(<html><body><img src="c.png"/></body></html>)";
    const ImportedText text = read_epub(make_zip({{"META-INF/container.xml", container},
                                                  {"OEBPS/content.opf", opf},
                                                  {"OEBPS/Text/ch 1.xhtml", a},
                                                  {"Text/b.xhtml", b},
                                                  {"OEBPS/cover.xhtml", cover}}));
    EXPECT_EQ(text.title, "My Book");
    EXPECT_EQ(html(text), "<h1>Prologue</h1><p>Before <em>it</em> all.</p><h1>Chapter One</h1><p>Epigraph</p>"
                          "<h2>Chapter One</h2><p>a<br>b</p><hr>");
    EXPECT_TRUE(text.has_headings);
    EXPECT_EQ(resolve_package_path("OEBPS/content.opf", "../Text/a.xhtml"), "Text/a.xhtml");
}

TEST(RtfReader, GroupsMarksEscapesAndDestinations) {
    struct Case {
        std::string rtf;
        std::string html;
    };
    const std::vector<Case> cases{
        {R"({\rtf1 Hello})", "<p>Hello</p>"},
        {R"({\rtf1 {\b bold} plain\par})", "<p><strong>bold</strong> plain</p>"},
        {R"({\rtf1 \b0 a\b1 b\b c\par})", "<p>a<strong>bc</strong></p>"},
        {R"({\rtf1\ansicpg1251 \'e9\'80\par})", "<p>é€</p>"},
        {R"({\rtf1 \u8212?x\uc2\u8212??y\uc0\u8212 z})", "<p>—x—y—z</p>"},
        {R"({\rtf1 \u-4064?})", "<p>\xEF\x80\xA0</p>"},
        {R"({\rtf1{\*\generator W}{\fonttbl{\f0 Times;}}{\header H}{\footnote F}Body\par\par})", "<p>Body</p>"},
        {R"({\rtf1 * * *\par a\line b})", "<hr><p>a<br>b</p>"},
        {"\xEF\xBB\xBF{\\rtf1 x}", "<p>x</p>"},
        {R"({\rtf1 \u-10179?\u-9055? x})", "<p>\xF0\x9F\x92\xA1 x</p>"},
        // Section distances are values; the text after them is the document.
        {R"({\rtf1\sectd\footery720\headery720\pgwsxn11906 Body\par})", "<p>Body</p>"},
        {R"({\rtf1{\headerl L}{\headerr R}{\headerf F}{\footer a}{\footerl b}{\footerr c}{\*\footerf d}Body})",
         "<p>Body</p>"},
    };
    for (const Case& c : cases) EXPECT_EQ(html(rtf::read_rtf(bytes_of(c.rtf))), c.html) << c.rtf;
    // A group left open, one closing brace too many, no RTF header, and a header cut short.
    for (const std::string bad : {"{\\rtf1 Hello", "{\\rtf1 Hello}}", "Hello", "{\\rt"})
        EXPECT_ANY_THROW(rtf::read_rtf(bytes_of(bad))) << bad;
    // The braces balance, so depth is the only reason to refuse this. Without a depth limit, a
    // reader that recurses per group could exhaust the stack.
    const std::string deep = "{\\rtf1 " + std::string(100'000, '{') + "x" + std::string(100'000, '}') + "}";
    EXPECT_ANY_THROW(rtf::read_rtf(bytes_of(deep)));
}

TEST(TextReader, DecodingPlainMarkdownAndHardWrap) {
    EXPECT_EQ(decode_text(bytes_of("\xEF\xBB\xBFhi\r\nthere\r")), "hi\nthere\n");
    // The explicit length of 6 is needed because the text contains zero bytes, where a plain
    // string literal would be cut off.
    EXPECT_EQ(decode_text(bytes_of(std::string("\xFF\xFEh\0i\0", 6))), "hi");
    EXPECT_EQ(decode_text(bytes_of(std::string("\xFE\xFF\0h\0i", 6))), "hi");
    // A lone E9 byte is not valid UTF-8 and becomes the replacement character; the text is not
    // refused.
    EXPECT_EQ(decode_text(bytes_of("caf\xe9")), "caf\xEF\xBF\xBD");

    // Plain text keeps its asterisks as written, although a line of spaced asterisks is still a
    // scene break.
    const PlainText plain = read_plain_text("a *b*\n\n* * *\nc");
    EXPECT_EQ(html(plain.text), "<p>a *b*</p><hr><p>c</p>");
    EXPECT_FALSE(plain.wrapped_source);

    // One Markdown heading switches the whole text to Markdown, including the lines above it:
    // "*b*" becomes emphasis, "c" joins its paragraph, and the closing hashes are dropped.
    const PlainText switched = read_plain_text("a *b*\nc\n\n## Chapter 1 ##\nd");
    EXPECT_EQ(html(switched.text), "<p>a <em>b</em> c</p><h2>Chapter 1</h2><p>d</p>");
    EXPECT_TRUE(switched.text.has_headings);
    // A hash needs a space and some text after it to make a heading, so the first two lines join
    // into "#word #". The bare "###" turns into a scene break, and level 4 is capped at 3.
    EXPECT_EQ(html(read_markdown("#word\n# \n###\n#### Deep")), "<p>#word #</p><hr><h3>Deep</h3>");

    const std::string line(70, 'x');
    std::string nineteen;
    for (int i = 0; i < 19; ++i) nineteen += line + "\n";
    // Nineteen long lines are too few to call the text hard-wrapped; the twentieth tips it.
    EXPECT_FALSE(read_plain_text(nineteen).wrapped_source);
    EXPECT_TRUE(read_plain_text(nineteen + line).wrapped_source);
    EXPECT_FALSE(blocks::is_scene_break(std::string(43, '*').replace(1, 0, " ")));
}

TEST(XmlReader, RefusesDoctypesAndCapsTrees) {
    EXPECT_THROW(xml::parse_tree("<!DOCTYPE a><a/>"), xml::ParseError);
    std::string many = "<a>";
    // The root element comes on top of these children, so the tree passes the limit.
    for (std::size_t i = 0; i < xml::node_limit; ++i) many += "<b/>";
    many += "</a>";
    EXPECT_THROW(xml::parse_tree(many), xml::ParseError);
    const xml::Tree tree = xml::parse_tree(R"(<x:a x:k="v">t<b/></x:a>)");
    // Index 0 is a node ahead of the root element, followed by "a", its text and "b". An end of 4
    // is one past the last node inside "a". Prefixes are dropped from element and attribute names
    // alike.
    ASSERT_EQ(tree.nodes.size(), 4u);
    EXPECT_EQ(tree.nodes[1].name, "a");
    EXPECT_EQ(*xml::attribute(tree.nodes[1].attributes, "k"), "v");
    EXPECT_EQ(tree.nodes[1].end, 4u);
}

}  // namespace
}  // namespace quenbar::import
