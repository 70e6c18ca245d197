// A book's PDF for the file export: block styles by kind and nesting, every
// chapter on a page of its own, the closing word count, the cancel flag; the
// files judged by qpdf and poppler.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "text/document.h"
#include "transfer/export/pdf_book.h"
#include "support/failure.h"
#include "support/temp_dir.h"

namespace quenbar::export_::pdf {
namespace {

using quenbar::testing::run;
using quenbar::testing::TempDir;
using ::testing::HasSubstr;

// Builds a book from pairs of title and HTML. The word count is fixed at 1234 whatever the
// chapters hold, so a test can recognise the stored number in the output. Each title fills both
// leading fields of its chapter.
ExportBook book_of(std::vector<std::pair<std::string, std::string>> chapters, std::string author = "Ann") {
    ExportBook book{.id = "b", .title = "The Book", .author = std::move(author), .language = "en",
                    .chapters = {}, .words = 1234, .right_to_left = false};
    for (auto& [title, html] : chapters) book.chapters.push_back({title, title, document::from_html(html)});
    return book;
}

// Writes the book to book.pdf in dir and returns the path. The descriptor is opened here and
// closed here on both ways out, and a failure is thrown on so that the caller can check its
// message.
std::string write(const TempDir& dir, const ExportBook& book, JobProgress& progress) {
    const std::string path = dir.file("book.pdf");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    OutputFile file(fd);
    try {
        write_book(book, progress, file);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return path;
}

TEST(PdfBook, BlockStylesByKindAndNesting) {
    // The body style goes in centred, the way begin_document hands it out. The check at the end of
    // the loop therefore shows that block_style turns centring off for each kind of block.
    const PdfParagraphStyle body{12, 24, 0, 0, false, false, false, true};
    struct Case {
        const char* html;
        float indent, first, size;
        bool bold, mono;
    };
    std::string deep = "<p>deep</p>";
    // Eleven nested quotes at 36 points each would come to 396. The expected 360 shows that the
    // indent stops growing at ten levels.
    for (int i = 0; i < 11; ++i) deep = "<blockquote>" + deep + "</blockquote>";
    // A plain paragraph alone gets the 36-point first line. A quote and a list count as one level
    // each, so the nested item is indented by 2 * 36 = 72. Headings turn bold at body size, and
    // code drops from 12 to 10 points in a mono face.
    const Case cases[] = {
        {"<p>plain</p>", 0, 36, 12, false, false},
        {"<h2>heading</h2>", 0, 0, 12, true, false},
        {"<pre><code>code</code></pre>", 0, 0, 10, false, true},
        {"<blockquote><ul><li><p>item</p></li></ul></blockquote>", 72, 0, 12, false, false},
        {deep.c_str(), 360, 0, 12, false, false},
    };
    for (const Case& c : cases) {
        const Document doc = document::from_html(c.html);
        // The loop looks at the first block only, so HTML that parsed into several blocks, or
        // none, must stop the test here.
        ASSERT_EQ(doc.blocks.size(), 1u) << c.html;
        const PdfParagraphStyle style = block_style(doc.blocks[0], body);
        EXPECT_EQ(style.indent, c.indent) << c.html;
        EXPECT_EQ(style.first_line_indent, c.first) << c.html;
        EXPECT_EQ(style.size, c.size) << c.html;
        EXPECT_EQ(style.bold, c.bold) << c.html;
        EXPECT_EQ(style.mono, c.mono) << c.html;
        EXPECT_FALSE(style.centred);
    }
    // The bullet stays, the quote marker goes: quotes show by indentation.
    ListCounters counters;
    const Document item = document::from_html("<blockquote><ul><li><p>item</p></li></ul></blockquote>");
    const std::vector<TextRun> runs = block_runs(item.blocks[0], counters);
    // The list marker is a run of its own in front of the item's text, which makes two runs.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "\xE2\x80\xA2 ");
}

TEST(PdfBook, ChaptersOnTheirOwnPagesAndTheClosingCount) {
    TempDir dir;
    JobProgress progress;
    const std::string path = write(
        dir, book_of({{"First", "<p>Alpha beta.</p><hr><p>Gamma.</p>"}, {"Second", "<p>Delta.</p>"}}), progress);
    // Progress counts finished chapters, not pages: 2 here, although the PDF has 3 pages.
    EXPECT_EQ(progress.done.load(), 2u);
    EXPECT_THAT(run("qpdf --check '" + path + "' 2>&1"), HasSubstr("No syntax or stream encoding errors found"));
    // One title page and one page for each of the two chapters.
    EXPECT_THAT(run("pdfinfo '" + path + "'"), HasSubstr("Pages:           3\n"));
    // pdftotext ends each page with a form feed, and tr squeezes a run of line ends into one
    // space. What remains is a single line that can be compared exactly, whatever the vertical
    // gaps on the page.
    EXPECT_EQ(run("pdftotext -f 1 -l 1 '" + path + "' - | tr -s '\\n' ' '"), "The Book by Ann \f");
    // The rule between the paragraphs is drawn as "#". No word count shows up here, because it
    // closes the book and not each chapter.
    EXPECT_EQ(run("pdftotext -f 2 -l 2 '" + path + "' - | tr -s '\\n' ' '"), "First Alpha beta. # Gamma. \f");
    // The count follows the last chapter on the same page, with a comma between the thousands.
    EXPECT_EQ(run("pdftotext -f 3 -l 3 '" + path + "' - | tr -s '\\n' ' '"), "Second Delta. 1,234 words \f");
}

TEST(PdfBook, NoAuthorNoByline) {
    TempDir dir;
    JobProgress progress;
    const std::string path = write(dir, book_of({{"One", "<p>Text.</p>"}}, ""), progress);
    // An empty author drops the whole byline, the word "by" included.
    EXPECT_EQ(run("pdftotext -f 1 -l 1 '" + path + "' - | tr -s '\\n' ' '"), "The Book \f");
}

TEST(PdfBook, CancelBeforeAChapterStops) {
    TempDir dir;
    JobProgress progress;
    // The flag is set before writing starts, so the export has to notice it ahead of the first
    // chapter and done stays at 0.
    progress.cancelled = true;
    EXPECT_EQ(quenbar::testing::failure([&] { write(dir, book_of({{"One", "<p>Text.</p>"}}), progress); }),
              "Export cancelled.");
    EXPECT_EQ(progress.done.load(), 0u);
}

}  // namespace
}  // namespace quenbar::export_::pdf
