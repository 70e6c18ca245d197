// Line breaking, placement and font choice of the PDF engine, on the faces the
// test machine has installed (Liberation, Noto, DejaVu, the colour emoji).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/export/pdf_layout.h"

namespace quenbar::export_::pdf {
namespace {

// Joins the texts in the order the items lie on the page. That is left to right, so the result
// matches the source text only for lines without right-to-left words.
std::string joined_text(const std::vector<PdfItem>& items) {
    std::string out;
    for (const PdfItem& item : items) out += item.text;
    return out;
}

// Advances are stored for a font size of 1 and scaled by the item's size here.
float item_width(const PdfItem& item) {
    float w = 0;
    for (const PdfGlyph& g : item.glyphs) w += g.x_advance * item.size;
    return w;
}

// A layout with one page and the cursor at the top, as the callers leave it.
PdfLayout blank_layout(bool right_to_left = false) {
    // A new layout has no page, so one is added before any text can be placed.
    PdfLayout layout;
    layout.pages.emplace_back();
    layout.right_to_left = right_to_left;
    return layout;
}

// The lines of a page: items grouped by their baseline.
std::vector<std::vector<const PdfItem*>> lines_of(const std::vector<PdfItem>& page) {
    // A new line starts whenever the baseline differs from that of the line before it. Comparing
    // floats exactly works because items on one line share the same value. The pointers refer into
    // page, so the page must outlive the result and not change.
    std::vector<std::vector<const PdfItem*>> lines;
    for (const PdfItem& item : page) {
        if (lines.empty() || lines.back().front()->y != item.y) lines.emplace_back();
        lines.back().push_back(&item);
    }
    return lines;
}

TEST(PdfLayout, TitleBlockStartsLowerWithoutAPrintStyle) {
    struct Case {
        std::optional<PreviewStyle> style;
        float top, size;
        bool bold;
        float body_size, body_line;
    };
    // Double spacing turns 12 points into a 24-point line, and one and a half turns 14 into 21.
    // Without a style the title is larger but not bold, and starts 6 points lower.
    const Case cases[] = {
        {PreviewStyle{PreviewTypeface::timesNewRoman, PreviewSpacing::double_, PreviewSize::twelve}, 216, 18, true, 12, 24},
        {PreviewStyle{PreviewTypeface::georgia, PreviewSpacing::oneAndHalf, PreviewSize::fourteen}, 216, 18, true, 14, 21},
        {std::nullopt, 222, 24, false, 12, 24},
    };
    for (const Case& c : cases) {
        BegunDocument doc = begin_document("The Title", "Ann Author", false, c.style);
        ASSERT_EQ(doc.layout.pages.size(), 1u);
        const auto lines = lines_of(doc.layout.pages[0]);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_FLOAT_EQ(lines[0][0]->y, c.top + c.size);  // baseline one size below the line top
        EXPECT_FLOAT_EQ(lines[0][0]->size, c.size);
        EXPECT_EQ(lines[0][0]->text, "The Title");
        EXPECT_EQ(lines[1][0]->text, "by Ann Author");
        // The title takes 36 points, so with the first style the byline's baseline lies at 216 +
        // 36 + 12 = 264.
        EXPECT_FLOAT_EQ(lines[1][0]->y, c.top + 36 + c.body_size);
        EXPECT_FLOAT_EQ(doc.body.size, c.body_size);
        EXPECT_FLOAT_EQ(doc.body.line_height, c.body_line);
        EXPECT_TRUE(doc.body.centred);
        EXPECT_FALSE(doc.body.bold || doc.body.italic || doc.body.mono);
        // A base font stored under key 1 is how the test recognises that a bold face was used. It
        // is expected exactly when the title is bold.
        const bool bold_face = doc.layout.base_fonts.count(1) == 1;
        EXPECT_EQ(bold_face, c.bold);
    }
}

TEST(PdfLayout, EmptyAuthorAndTitle) {
    BegunDocument doc = begin_document("", "", false, std::nullopt);
    EXPECT_TRUE(doc.layout.pages[0].empty());
    EXPECT_FLOAT_EQ(doc.layout.y, 222 + 36);  // the empty title still takes its line
}

// A line of a chosen width: the size is picked so that the word measures exactly that.
float size_for_width(PdfLayout& layout, const std::string& word, float width) {
    // Width grows in proportion to size, so dividing the wanted width by the width measured at
    // size 1 gives the size to use. The face is picked by a Latin letter and must be the one the
    // word itself will get.
    const FontId font = font_for_char(layout, false, false, false, U'H');
    return width / measure_text(layout, font, word);
}

TEST(PdfLayout, LineStartFollowsAlignmentAndDirection) {
    struct Case {
        bool rtl, centred;
        float width, indent, first_line_indent, start;
    };
    // Worked from a text area between 72 and 540. A centred word 100 wide starts at 306 - 50 =
    // 256. From right to left, 200 wide starts at 540 - 200 = 340, and a 36-point indent on that
    // side moves it to 304. From left to right both indents add up: 72 + 36 + 36 = 144.
    const Case cases[] = {
        {false, true, 100, 0, 0, 256},
        {false, true, 100, 72, 36, 256},  // indents narrow the measure, not the centred line
        {true, false, 200, 0, 0, 340},
        {true, false, 200, 36, 0, 304},
        {false, false, 50, 36, 36, 144},
    };
    for (const Case& c : cases) {
        PdfLayout layout = blank_layout(c.rtl);
        PdfParagraphStyle style;
        style.size = size_for_width(layout, "Hello", c.width);
        style.line_height = style.size * 2;
        style.centred = c.centred;
        style.indent = c.indent;
        style.first_line_indent = c.first_line_indent;
        add_text_paragraph(layout, "Hello", style);
        ASSERT_EQ(layout.pages[0].size(), 1u);
        EXPECT_NEAR(layout.pages[0][0].x, c.start, 0.01) << c.width << (c.rtl ? " rtl" : " ltr");
        EXPECT_NEAR(item_width(layout.pages[0][0]), c.width, 0.01);
    }
}

TEST(PdfLayout, ALineThatWouldPassTheBottomOpensAPage) {
    PdfLayout layout = blank_layout();
    PdfParagraphStyle style;
    // The default style is 12 points on a 24-point line. After "fits" the cursor stands at 720,
    // the bottom limit, so the next line has no room left.
    layout.y = 696;  // 696 + 24 = 720 still fits
    add_text_paragraph(layout, "fits", style);
    EXPECT_EQ(layout.pages.size(), 1u);
    add_text_paragraph(layout, "moves", style);
    ASSERT_EQ(layout.pages.size(), 2u);
    ASSERT_EQ(layout.pages[1].size(), 1u);
    // The moved line starts at the top margin of 72, with its baseline 12 below it and the cursor
    // 24 below it, at 96.
    EXPECT_FLOAT_EQ(layout.pages[1][0].y, 72 + 12);
    EXPECT_FLOAT_EQ(layout.y, 96);
}

TEST(PdfLayout, EmptyParagraphTakesOneLine) {
    PdfLayout layout = blank_layout();
    PdfParagraphStyle style;
    // A paragraph without runs and one with empty text go through different calls, but each moves
    // the cursor by one 24-point line and places no item.
    break_lines(layout, {}, style);
    add_text_paragraph(layout, "", style);
    EXPECT_TRUE(layout.pages[0].empty());
    EXPECT_FLOAT_EQ(layout.y, 72 + 48);
}

TEST(PdfLayout, LineFeedEndsTheLineAndDropsTheFirstLineIndent) {
    PdfLayout layout = blank_layout();
    PdfParagraphStyle style;
    style.first_line_indent = 36;
    add_text_paragraph(layout, "First\nSecond", style);
    const auto lines = lines_of(layout.pages[0]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][0]->text, "First");
    // The left margin of 72 plus the 36-point indent gives 108. The line after the line feed
    // belongs to the same paragraph and starts back at 72.
    EXPECT_FLOAT_EQ(lines[0][0]->x, 108);
    EXPECT_EQ(lines[1][0]->text, "Second");
    EXPECT_FLOAT_EQ(lines[1][0]->x, 72);
}

TEST(PdfLayout, FirstLineHasLessRoomByItsIndent) {
    // Words of exactly 100 points: four fit a line of 468, but not beside a 100-point indent.
    PdfLayout layout = blank_layout();
    PdfParagraphStyle style;
    // The word is measured with its trailing space, so every repeat takes exactly 100 points.
    style.size = size_for_width(layout, "abc ", 100);
    style.line_height = style.size;
    style.first_line_indent = 100;
    add_text_paragraph(layout, "abc abc abc abc abc abc abc ", style);
    const auto lines = lines_of(layout.pages[0]);
    ASSERT_EQ(lines.size(), 2u);
    // The indent leaves 468 - 100 = 368 points, room for three words. The remaining four take 400
    // and fit on the second line.
    EXPECT_EQ(lines[0][0]->text, "abc abc abc ");
    EXPECT_EQ(lines[1][0]->text, "abc abc abc abc ");
}

TEST(PdfLayout, TooWideWordBreaksBetweenGraphemeClusters) {
    PdfLayout layout = blank_layout();
    PdfParagraphStyle style;
    std::string word;
    // Each cluster is two code points in three bytes. With no space among the 150 of them, the
    // word can't break at a usual place and has to be split by width.
    for (int i = 0; i < 150; ++i) word += "e\xCC\x81";  // e with a combining acute
    add_text_paragraph(layout, word, style);
    const auto lines = lines_of(layout.pages[0]);
    ASSERT_GT(lines.size(), 1u);
    std::string all;
    for (const auto& line : lines) {
        std::string text;
        float width = 0;
        for (const PdfItem* item : line) {
            text += item->text;
            width += item_width(*item);
        }
        // Asks whether the line begins with the whole cluster. A break inside one would leave the
        // accent alone at the start of a line.
        EXPECT_EQ(text.rfind("e\xCC\x81", 0), 0u) << "a line starts inside a cluster";
        // The small allowance absorbs rounding from adding up many float advances.
        EXPECT_LE(width, 468.01);
        all += text;
    }
    // Joining the lines gives back the word, so the forced breaks neither dropped nor repeated a
    // cluster.
    EXPECT_EQ(all, word);
}

TEST(PdfLayout, BoldInsideAWordIsAnotherFaceOnTheSameLine) {
    PdfLayout layout = blank_layout();
    PdfParagraphStyle style;
    // The mark ends in the middle of a word. The change of face has to start a new item but must
    // not become a place to break the line or add a space.
    break_lines(layout, {TextRun{"bo", {Mark{Mark::bold{}}}}, TextRun{"ld word", {}}}, style);
    const auto lines = lines_of(layout.pages[0]);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_GE(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0]->text, "bo");
    EXPECT_NE(lines[0][0]->font, lines[0][1]->font);
    EXPECT_EQ(joined_text(layout.pages[0]), "bold word");
}

TEST(PdfLayout, EnglishInsideHebrewKeepsItsLetterOrder) {
    PdfLayout layout = blank_layout(true);
    PdfParagraphStyle style;
    // The text goes in by reading order, first word first, while the items on the page are stored
    // from left to right.
    add_text_paragraph(layout, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D Hello \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", style);
    const auto& items = layout.pages[0];
    ASSERT_GE(items.size(), 3u);
    // Visual order: the last Hebrew word on the left, the first on the right, ending at 540.
    EXPECT_NE(items.front().text.find("\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"), std::string::npos);
    EXPECT_NE(items.back().text.find("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"), std::string::npos);
    for (size_t i = 1; i < items.size(); ++i) EXPECT_LT(items[i - 1].x, items[i].x);
    // The line starts at the right margin, so the item furthest to the right, which holds the
    // first word, has to end there.
    EXPECT_NEAR(items.back().x + item_width(items.back()), 540, 0.01);
    // Hello's glyphs run left to right through its text.
    const PdfItem* hello = nullptr;
    // Looks for the item that contains the English word and does not require an exact match, since
    // spaces next to it may share the item.
    for (const PdfItem& item : items) {
        if (item.text.find("Hello") != std::string::npos) hello = &item;
    }
    ASSERT_NE(hello, nullptr);
    // Rising start offsets mean the letters were shaped from left to right. A right-to-left run
    // would have falling ones.
    for (size_t i = 1; i < hello->glyphs.size(); ++i) EXPECT_LT(hello->glyphs[i - 1].start, hello->glyphs[i].start);
}

}  // namespace
}  // namespace quenbar::export_::pdf
