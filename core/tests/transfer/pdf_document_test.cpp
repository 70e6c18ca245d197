// Finished PDFs judged by the PDF tools: qpdf checks the structure, pdffonts the
// embedded subsets, pdftotext the text and its positions, pdfinfo the metadata.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "transfer/export/pdf_document.h"
#include "support/failure.h"
#include "support/temp_dir.h"

namespace quenbar::export_::pdf {
namespace {

using quenbar::testing::run;
using quenbar::testing::TempDir;
using quenbar::testing::write_file;
using ::testing::HasSubstr;
using ::testing::Not;

// Written as escaped UTF-8 bytes, so the text doesn't depend on the encoding of the source. It
// mixes scripts that no single expected face covers, which forces the engine to change fonts
// within one paragraph.
const std::string kMixed =
    "Latin \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1"
    "\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5 \xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 "
    "\xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80";

// A small book: title block, two chapters of a few paragraphs, one of them in bold and code.
std::string book_pdf(std::string_view title, std::string_view author, bool rtl, const std::vector<std::string>& text,
                     uint32_t* pages = nullptr) {
    // begin_document lays out the title block on the first page. The chapters then open pages of
    // their own, and finish_to_bytes turns the collected layout into bytes at the end.
    BegunDocument doc = begin_document(title, author, rtl, std::nullopt);
    for (int chapter = 1; chapter <= 2; ++chapter) {
        doc.layout.new_page();
        // Moves the cursor 60 points down, so that the heading starts below the top margin.
        doc.layout.y += 60;
        PdfParagraphStyle heading{16, 22, 0, 0, true, false, false, false};
        add_text_paragraph(doc.layout, "Chapter " + std::to_string(chapter), heading);
        doc.layout.y += 15;
        // The body style comes back centred for the title block. The chapters use a copy set to
        // run from the margin with an indented first line.
        PdfParagraphStyle body = doc.body;
        body.centred = false;
        body.first_line_indent = 36;
        for (const std::string& paragraph : text) {
            break_lines(doc.layout, {TextRun{paragraph, {}}}, body);
            doc.layout.y += 6;
        }
        // Two marked runs in one paragraph bring a bold and a mono face into the file, so the font
        // checks see more than the regular face.
        break_lines(doc.layout, {TextRun{"Bold ", {Mark{Mark::bold{}}}}, TextRun{"code", {Mark{Mark::code{}}}}}, body);
    }
    std::string out;
    JobProgress progress;
    // Title and author are passed a second time because they go into the file's metadata here,
    // apart from the title block already drawn.
    const uint32_t count = finish_to_bytes(doc.layout, out, title, author, "en", progress);
    if (pages) *pages = count;
    return out;
}

// Makes paragraphs of 60 numbered words. Paragraph p counts from p * 100, so the third holds
// word200 to word259. No word repeats within one result, and a lost or misplaced one shows up when
// the lists are compared.
std::vector<std::string> prose(int paragraphs) {
    std::vector<std::string> out;
    for (int p = 0; p < paragraphs; ++p) {
        std::string s;
        for (int w = 0; w < 60; ++w) s += "word" + std::to_string(p * 100 + w) + " ";
        out.push_back(s);
    }
    return out;
}

// What the four tools printed about one PDF, with error output mixed in so that warnings can be
// searched too.
struct Judged {
    std::string check, fonts, text, info;
};

// Saves the PDF as book.pdf in dir before running the tools. The file stays there, and a test may
// read it again under that name.
Judged judge(const TempDir& dir, const std::string& pdf) {
    const std::string path = dir.file("book.pdf");
    write_file(path, pdf);
    return {run("qpdf --check '" + path + "' 2>&1"), run("pdffonts '" + path + "' 2>&1"),
            run("pdftotext -layout '" + path + "' - 2>&1"), run("pdfinfo '" + path + "' 2>&1")};
}

// Every font row of pdffonts: embedded, subset, and the subset tag on the name.
void expect_all_embedded_and_subset(const std::string& fonts) {
    std::istringstream lines(fonts);
    std::string line;
    int rows = 0;
    while (std::getline(lines, line)) {
        // Skips the two heading rows of the pdffonts table and empty lines.
        if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0 || line.empty()) continue;
        ++rows;
        // A subset font carries six capitals and a plus sign in front of its name.
        EXPECT_TRUE(std::regex_search(line, std::regex("^[A-Z]{6}\\+"))) << line;
        // After the encoding come three columns: embedded, subset and has a Unicode map. The last
        // is what lets readers copy and search the text.
        EXPECT_TRUE(std::regex_search(line, std::regex("Identity-H\\s+yes\\s+yes\\s+yes"))) << line;
    }
    // Without a single row the loop would have checked nothing and still passed.
    EXPECT_GT(rows, 0) << fonts;
}

TEST(PdfDocument, BookPassesTheToolsAndRepeatsByteForByte) {
    TempDir dir;
    uint32_t pages = 0;
    const std::string pdf = book_pdf("A Small Book", "Ann Author", false, prose(12), &pages);
    // A second build from the same input must give the same bytes. A creation date or a random
    // file id would break this, which is why the dates are also checked to be absent below.
    EXPECT_EQ(pdf, book_pdf("A Small Book", "Ann Author", false, prose(12)));
    const Judged j = judge(dir, pdf);
    EXPECT_THAT(j.check, HasSubstr("No syntax or stream encoding errors found"));
    EXPECT_THAT(j.check, Not(HasSubstr("WARNING")));
    expect_all_embedded_and_subset(j.fonts);
    EXPECT_THAT(j.info, HasSubstr("Producer:        Quenbar"));
    EXPECT_THAT(j.info, HasSubstr("Title:           A Small Book"));
    EXPECT_THAT(j.info, HasSubstr("Author:          Ann Author"));
    EXPECT_THAT(j.info, Not(HasSubstr("CreationDate")));
    EXPECT_THAT(j.info, Not(HasSubstr("ModDate")));
    EXPECT_THAT(j.info, HasSubstr("Pages:           " + std::to_string(pages)));
    // The title page and two chapters make 3 pages, so anything above that means text flowed onto
    // further pages.
    EXPECT_GT(pages, 3u);  // the chapters run over to more pages

    // Words come out in order, none lost at line or page ends.
    const std::string plain = run("pdftotext '" + dir.file("book.pdf") + "' - 2>&1");
    // Splitting at white space makes line ends, page ends and spaces count alike, so only the
    // words and their order are compared.
    std::istringstream words(plain);
    std::vector<std::string> got;
    for (std::string w; words >> w;) got.push_back(w);
    // The expected words follow the drawing order: the title block, then for each chapter its
    // heading, 12 * 60 = 720 words of prose and the marked pair.
    std::vector<std::string> want = {"A", "Small", "Book", "by", "Ann", "Author"};
    for (int chapter = 1; chapter <= 2; ++chapter) {
        want.push_back("Chapter");
        want.push_back(std::to_string(chapter));
        for (const std::string& p : prose(12)) {
            std::istringstream in(p);
            for (std::string w; in >> w;) want.push_back(w);
        }
        want.push_back("Bold");
        want.push_back("code");
    }
    EXPECT_EQ(got, want);
}

TEST(PdfDocument, EmptyTitleAndAuthorLeaveNoMetadata) {
    TempDir dir;
    const Judged j = judge(dir, book_pdf("", "", false, prose(1)));
    EXPECT_THAT(j.info, Not(HasSubstr("Title:")));
    EXPECT_THAT(j.info, Not(HasSubstr("Author:")));
    // The prose holds nothing but numbered words, so "by " could come only from a byline.
    EXPECT_THAT(j.text, Not(HasSubstr("by ")));
}

TEST(PdfDocument, MixedScriptsAreEachDrawnByAFaceWithOutlines) {
    TempDir dir;
    const Judged j = judge(dir, book_pdf("Mixed", "", false, {kMixed}));
    EXPECT_THAT(j.check, HasSubstr("No syntax or stream encoding errors found"));
    expect_all_embedded_and_subset(j.fonts);
    // The colour emoji face holds bitmaps and no outlines, so another face must have drawn the
    // emoji.
    EXPECT_THAT(j.fonts, Not(HasSubstr("Color")));
    EXPECT_THAT(j.fonts, HasSubstr("NotoSerifThai"));
    EXPECT_THAT(j.fonts, HasSubstr("NotoSansDevanagari"));
    EXPECT_THAT(j.fonts, HasSubstr("NotoSerifCJK"));
    EXPECT_THAT(j.fonts, HasSubstr("CID Type 0C"));  // the CJK face's CFF outlines
    // The other faces are embedded with TrueType outlines, so both kinds of font program are
    // written into one file.
    EXPECT_THAT(j.fonts, HasSubstr("CID TrueType"));
    for (std::string_view word : {"Latin", "\xE4\xBD\xA0\xE5\xA5\xBD", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA"}) {
        EXPECT_THAT(j.text, HasSubstr(std::string(word)));
    }
}

TEST(PdfDocument, HebrewLinesEndAtTheRightMargin) {
    TempDir dir;
    std::string paragraph;
    // Eighty Hebrew words fill several lines. The English word is added near the end, so the short
    // last line mixes directions.
    for (int i = 0; i < 40; ++i) paragraph += "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D ";
    paragraph += "Hello \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    BegunDocument doc = begin_document("", "", true, std::nullopt);
    doc.layout.new_page();
    PdfParagraphStyle body = doc.body;
    body.centred = false;
    add_text_paragraph(doc.layout, paragraph, body);
    std::string pdf;
    finish_to_bytes(doc.layout, pdf, "", "", "he", JobProgress{});
    const std::string path = dir.file("hebrew.pdf");
    write_file(path, pdf);
    const std::string words = run("pdftotext -bbox '" + path + "' - 2>&1");
    // Extracted as one word with its letters in reading order, although the line around it runs
    // from right to left.
    EXPECT_THAT(words, HasSubstr(">Hello</word>"));
    // Every line, the short last one too, ends at x = 540.
    const std::string boxes = run("pdftotext -bbox-layout '" + path + "' - 2>&1");
    // Captures xMax, the right edge of each line box that pdftotext reports.
    std::regex line(R"re(<line xMin="[\d.]+" yMin="[\d.]+" xMax="([\d.]+)")re");
    int lines = 0;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), line); it != std::sregex_iterator(); ++it) {
        ++lines;
        // The text area starts at 72 and is 468 points wide, which puts its right edge at 540.
        EXPECT_NEAR(std::stod((*it)[1]), 540, 0.01);
    }
    // Makes sure the pattern matched and the paragraph wrapped. With no match the loop would pass
    // without testing anything.
    EXPECT_GT(lines, 2);
}

TEST(PdfDocument, CancelStopsBeforeAPageAndAppendsNothing) {
    BegunDocument doc = begin_document("Title", "", false, std::nullopt);
    JobProgress progress;
    progress.cancelled = true;
    // Text already in the buffer shows that a cancelled run neither appends to it nor clears it.
    std::string out = "kept";
    EXPECT_EQ(quenbar::testing::failure([&] { finish_to_bytes(doc.layout, out, "Title", "", "en", progress); }),
              "Export cancelled.");
    EXPECT_EQ(out, "kept");
}

}  // namespace
}  // namespace quenbar::export_::pdf
