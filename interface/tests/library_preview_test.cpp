// The typeset preview, the title page and the read-through through the app's
// bindings over the real shared library; the PDFs are judged by qpdf and poppler.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "../../core/tests/support/temp_dir.h"
#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::run;

// Builds books of known text, typesets them through the library and compares what comes out with
// what went in. The fixture fills chapters from HTML and writes the returned PDF bytes to a file,
// where qpdf and the poppler tools check its structure, fonts, page count and words. The
// read-through is checked as a document, block by block, with no PDF involved. Chapters are added
// in reading order, because each new one goes after the last.
std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    // Any run of whitespace separates words, including the form feeds pdftotext puts between
    // pages, so line and page breaks don't affect a comparison.
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Must match the style the app starts with; PreviewControlsBinding compares the two.
const PreviewStyle kDefault{PreviewTypeface::timesNewRoman, PreviewSpacing::double_, PreviewSize::twelve};

class LibraryPreviewTest : public LibraryFixture {
protected:
    // Numbers the words without gaps, 50 to a paragraph, so that a lost, repeated or swapped word
    // shows. With count 14 and first 0 it gives w0 to w699; with 1 and 5000, w5000 to w5049.
    std::string paragraphs(int count, int first) {
        std::string html;
        for (int p = 0; p < count; ++p) {
            html += "<p>";
            for (int w = 0; w < 50; ++w) html += "w" + std::to_string(first + p * 50 + w) + " ";
            html += "</p>";
        }
        return html;
    }
    std::string newBook(const std::string& title) { return library->libraryCreateProject(title).id; }
    // The book's first chapter is the one it starts with; later ones are added after it.
    std::string addChapter(const std::string& book, const std::string& title, const std::string& html) {
        const std::vector<ReadThroughChapter> chapters = library->previewReadThrough(book).chapters;
        std::string id;
        // Both conditions are needed. A new book has one chapter that isn't in filled, so it is
        // renamed and used. After that the book still has one chapter, and without the look in
        // filled the second call would overwrite it.
        if (chapters.size() == 1 && !filled.count(chapters[0].chapterId)) {
            id = chapters[0].chapterId;
            library->libraryRenameChapter(id, title);
        } else {
            id = library->libraryAddChapter(book, title, chapters.back().chapterId).id;
        }
        filled.insert(id);
        library->librarySaveDocument(id, bindings::documentFromHtml(html));
        return id;
    }
    // Ids of the chapters addChapter has already used. GoogleTest makes a new fixture object for
    // each test, so it starts empty.
    std::set<std::string> filled;
    std::string writePdf(const std::vector<uint8_t>& bytes, const std::string& name) {
        const std::string path = (folder / name).string();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a tool opens the returned path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Expects a PDF that qpdf finds well formed, with every listed font embedded and no dates.
    // Sending stderr to stdout puts a tool's complaint into the text being checked.
    void expectSoundPdf(const std::string& path) {
        EXPECT_THAT(run("qpdf --check '" + path + "' 2>&1"), HasSubstr("No syntax or stream encoding errors found"));
        std::istringstream fonts(run("pdffonts '" + path + "' 2>&1"));
        int rows = 0;
        for (std::string line; std::getline(fonts, line);) {
            // Skips the column names and the dashed line under them, so each row left describes
            // one font.
            if (line.rfind("name", 0) == 0 || line.rfind("---", 0) == 0 || line.empty()) continue;
            ++rows;
            // Six capitals and a plus sign mark a font of which just the used glyphs are stored.
            EXPECT_THAT(line, ::testing::ContainsRegex("^[A-Z]{6}\\+"));
            // The three columns say that the font is embedded, is a subset and has a map to
            // Unicode, which text extraction relies on.
            EXPECT_THAT(line, ::testing::ContainsRegex("yes +yes +yes"));
        }
        // With no fonts listed, the checks in the loop would never run and the file would pass.
        EXPECT_GT(rows, 0);
        const std::string info = run("pdfinfo '" + path + "' 2>&1");
        EXPECT_THAT(info, HasSubstr("Producer:        Quenbar"));
        // A date would make two runs over the same book differ, and the manuscript test expects
        // equal bytes.
        EXPECT_THAT(info, Not(HasSubstr("CreationDate")));
        EXPECT_THAT(info, Not(HasSubstr("ModDate")));
    }
};

TEST(PreviewControlsBinding, FixedTextsAndTheFirstStyle) {
    const PreviewControls controls = bindings::previewControls();
    EXPECT_EQ(controls.title, "Preview");
    ASSERT_EQ(controls.typefaces.size(), 3u);
    EXPECT_EQ(controls.typefaces[2].typeface, PreviewTypeface::georgia);
    EXPECT_EQ(controls.typefaces[2].label, "Georgia / Sans");
    // The two bytes are the multiplication sign in UTF-8.
    EXPECT_EQ(controls.doubleLabel, "2\xC3\x97 spacing");
    EXPECT_EQ(controls.empty, "No chapter content to preview yet");
    EXPECT_EQ(bindings::sampleProposedEdit(), kDefault);
}

TEST_F(LibraryPreviewTest, ManuscriptTypesetByChapterWithItsPages) {
    const std::string book = newBook("Night Book");
    const std::string first = addChapter(book, "the beginning", paragraphs(14, 0));
    addChapter(book, "Empty", "");
    addChapter(book, "End", paragraphs(1, 5000));

    const ManuscriptPreview preview = library->previewManuscript(book, kDefault, "Ann Author");
    EXPECT_FALSE(preview.empty);
    // 14 paragraphs of 50 words and one more make 750; titles aren't counted.
    EXPECT_EQ(preview.wordsLabel, "750 words");
    ASSERT_EQ(preview.chapters.size(), 2u);  // the empty chapter is left out
    EXPECT_EQ(preview.chapters[0].chapterId, first);
    EXPECT_EQ(preview.chapters[0].title, "the beginning");
    EXPECT_EQ(preview.chapters[0].page, 1u);
    EXPECT_GE(preview.chapters[1].page, 3u);  // the first chapter fills more than one page
    // Page numbers leave out the title page, so the first chapter is page 1 on the second sheet.
    // The last chapter fits on one page, which makes the total its number plus one.
    EXPECT_EQ(preview.pageCount, preview.chapters[1].page + 1);

    const std::string path = writePdf(preview.pdf, "preview.pdf");
    expectSoundPdf(path);
    EXPECT_THAT(run("pdfinfo '" + path + "'"), HasSubstr("Pages:           " + std::to_string(preview.pageCount)));
    const std::vector<std::string> words = words_of(run("pdftotext '" + path + "' -"));
    // The whole text in reading order: title page, then each chapter under its heading in
    // capitals, then the total. Exact equality also shows that the empty chapter leaves no heading
    // behind.
    std::vector<std::string> want = {"Night", "Book", "by", "Ann", "Author", "THE", "BEGINNING"};
    for (int i = 0; i < 700; ++i) want.push_back("w" + std::to_string(i));
    want.push_back("END");
    for (int i = 5000; i < 5050; ++i) want.push_back("w" + std::to_string(i));
    want.insert(want.end(), {"750", "words"});
    EXPECT_EQ(words, want);

    // The same book, style and author must give the same bytes again.
    EXPECT_EQ(library->previewManuscript(book, kDefault, "Ann Author").pdf, preview.pdf);
    const ManuscriptPreview large =
        library->previewManuscript(book, {PreviewTypeface::courierNew, PreviewSpacing::double_, PreviewSize::fourteen}, "");
    EXPECT_GT(large.pageCount, preview.pageCount);
    // Courier New is set in Liberation Mono, so that is the name to look for among the fonts.
    EXPECT_THAT(run("pdffonts '" + writePdf(large.pdf, "courier.pdf") + "'"), HasSubstr("LiberationMono"));
}

TEST_F(LibraryPreviewTest, BookWithoutTextGivesTheEmptyPreview) {
    const std::string book = newBook("Blank");
    addChapter(book, "One", "");
    const ManuscriptPreview preview = library->previewManuscript(book, kDefault, "");
    EXPECT_TRUE(preview.empty);
    EXPECT_TRUE(preview.pdf.empty());
    EXPECT_EQ(preview.pageCount, 0u);
    EXPECT_EQ(preview.wordsLabel, "0 words");
    EXPECT_TRUE(preview.chapters.empty());
    // A book without text gets no title page either, even when an author is given.
    EXPECT_TRUE(library->previewPdf(book, kDefault, "Ann").empty());

    const ReadThrough read = library->previewReadThrough(book);
    // The two blocks are the chapter's heading and the line that stands in for its text.
    ASSERT_EQ(read.document.blocks.size(), 2u);
    EXPECT_EQ(read.document.blocks[1].runs[0].text, "No content yet.");
    EXPECT_FALSE(read.empty.has_value());  // a book always keeps one chapter
}

TEST_F(LibraryPreviewTest, TitlePageAlone) {
    const std::string book = newBook("Title Only");
    addChapter(book, "One", "<p>Some words here.</p>");
    // The chapter has text, yet none of it may appear: this call gives the title page and nothing
    // after it.
    const std::string path = writePdf(library->previewPdf(book, kDefault, "Ann"), "title.pdf");
    expectSoundPdf(path);
    // The newline is part of the match, so a count such as 10 can't pass as 1.
    EXPECT_THAT(run("pdfinfo '" + path + "'"), HasSubstr("Pages:           1\n"));
    EXPECT_EQ(words_of(run("pdftotext '" + path + "' -")), (std::vector<std::string>{"Title", "Only", "by", "Ann"}));
}

TEST_F(LibraryPreviewTest, ReadThroughHeadsEachChapterAndFindsItsBlock) {
    const std::string book = newBook("Reading");
    addChapter(book, "One", "<p>First words.</p><p>More words.</p>");
    const std::string second = addChapter(book, "Two", "<p>Last words here.</p>");

    const ReadThrough read = library->previewReadThrough(book);
    EXPECT_EQ(read.windowTitle, "Reading \xE2\x80\x94 Reading view");
    // Two, two and three words of body text; the headings "One" and "Two" don't count.
    EXPECT_EQ(read.wordsLabel, "7 words");
    EXPECT_EQ(read.jumpLabel, "Jump to");
    ASSERT_EQ(read.chapters.size(), 2u);
    EXPECT_EQ(read.chapters[0].block, 0u);
    EXPECT_EQ(read.chapters[1].block, 4u);  // heading, two paragraphs, the rule
    EXPECT_EQ(read.chapters[1].chapterId, second);
    EXPECT_EQ(read.chapters[1].numberLabel, "2.");
    EXPECT_EQ(read.chapters[1].wordsLabel, "3w");
    EXPECT_TRUE(std::holds_alternative<BlockType::horizontalRule>(read.document.blocks[3].kind.value));
    EXPECT_EQ(read.document.blocks[4].runs[0].text, "Two");
}

TEST_F(LibraryPreviewTest, SampleBookTypesetsWhole) {
    const std::string book = library->sampleBook().book.id;
    const ManuscriptPreview preview = library->previewManuscript(book, kDefault, "");
    ASSERT_FALSE(preview.empty);
    const std::string path = writePdf(preview.pdf, "sample.pdf");
    expectSoundPdf(path);
    EXPECT_THAT(run("pdfinfo '" + path + "'"), HasSubstr("Pages:           " + std::to_string(preview.pageCount)));
    // Matching page counts alone would also hold for a book cut short, so a long result is asked
    // for as well.
    EXPECT_GT(preview.pageCount, 100u);
}

TEST_F(LibraryPreviewTest, GoneBookIsNotFound) {
    // All three calls throw for an unknown id and don't fall back to the empty preview that a book
    // without text gets.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { library->previewManuscript("missing", kDefault, ""); },
             [&] { library->previewPdf("missing", kDefault, ""); },
             [&] { library->previewReadThrough("missing"); }}) {
        try {
            call();
            ADD_FAILURE() << "a missing book was found";
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        }
    }
}

}  // namespace
}  // namespace quenbar
