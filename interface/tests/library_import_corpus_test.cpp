// The sample book as a writer keeps it in an office suite (chapter headings, italics,
// a running header and page numbers), saved by that suite in every format Quenbar
// reads, imports with its chapters, titles, italics and words.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "library_fixture.h"
#include "sample_book_files.h"

namespace quenbar {
namespace {

// Builds the sample book as an office document, has the office suite convert it to five formats,
// and imports each result. The library's own chapters supply the paragraphs, and the source
// chapters supply the headings and the expected values, so both must be in the same order. The
// document has to be written before the converter starts, and all conversions must end before the
// imports. Every format is then compared with the source by its titles, word count and italic
// phrases.
std::string xml_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '\n') out += "<text:line-break/>";
        else out += c;
    }
    return out;
}

// The flag chooses which mark to look for: true for italic, false for bold. A mark of another kind
// is passed over.
bool has(const TextRun& run, bool italic) {
    for (const Mark& mark : run.marks)
        if (italic ? std::holds_alternative<Mark::italic>(mark.value) : std::holds_alternative<Mark::bold>(mark.value))
            return true;
    return false;
}

// Writes one block as a body paragraph, whatever kind of block it is. Only italic and bold marks
// are carried over, and the text is escaped while the tags around it are not.
std::string paragraph_xml(const DocBlock& block) {
    std::string xml = "<text:p text:style-name=\"Text_20_body\">";
    for (const TextRun& run : block.runs) {
        const bool italic = has(run, true), bold = has(run, false);
        // A run without either mark needs no span around it.
        if (!italic && !bold) {
            xml += xml_escape(run.text);
            continue;
        }
        // T1 is italic, T2 bold and T3 both. These names must match the automatic styles declared
        // in manuscript(), or the converted files would lose the formatting.
        xml += std::string("<text:span text:style-name=\"") + (italic && bold ? "T3" : italic ? "T1" : "T2") + "\">" +
               xml_escape(run.text) + "</text:span>";
    }
    return xml + "</text:p>";
}

// A flat OpenDocument file: what the office suite itself would save for this book.
std::string manuscript(bindings::BookLibrary& library, const std::string& book, const std::vector<BookChapter>& chapters) {
    std::string body = "<text:p text:style-name=\"Title\">A Study in Scarlet</text:p>";
    // Rows and chapters are paired by index, so the caller must pass at least as many chapters as
    // the book has rows, in the same order.
    const auto rows = library.libraryChapterRows(book);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The outline level marks this as a real chapter heading, not just bold text. Numbers
        // start at 1, so the first chapter reads "Chapter 1: " and its title.
        body += "<text:h text:style-name=\"Heading_20_1\" text:outline-level=\"1\">Chapter " + std::to_string(i + 1) +
                ": " + xml_escape(chapters[i].title) + "</text:h>";
        for (const DocBlock& block : library.libraryChapterDocument(rows[i].id).blocks) body += paragraph_xml(block);
    }
    // The master page adds a header with the book's title and a footer with the page number. They
    // give the converted files repeated text that must not end up in the chapters.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:meta><dc:title>A Study in Scarlet</dc:title></office:meta>
<office:styles>
<style:style style:name="Title" style:family="paragraph"><style:text-properties fo:font-size="28pt"/></style:style>
<style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:default-outline-level="1"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph"/>
</office:styles>
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="T3" style:family="text"><style:text-properties fo:font-style="italic" fo:font-weight="bold"/></style:style>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin="2cm"/><style:header-style><style:header-footer-properties fo:margin-bottom="0.5cm"/></style:header-style><style:footer-style><style:header-footer-properties fo:margin-top="0.5cm"/></style:footer-style></style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p>A Study in Scarlet</text:p></style:header><style:footer><text:p><text:page-number text:select-page="current"/></text:p></style:footer></style:master-page></office:master-styles>
<office:body><office:text>)" + body + "</office:text></office:body></office:document>\n";
}

class ImportCorpusTest : public LibraryFixture {};

TEST_F(ImportCorpusTest, TheOfficeSuitesFilesOfTheSampleBookImportWhole) {
    std::vector<BookChapter> source;
    const std::string book = sample_book(*library, source);
    ASSERT_EQ(source.size(), 14u);
    std::vector<std::string> titles;
    // Built the same way as the headings in manuscript(), with the chapter number in front,
    // because the import is expected to keep the whole heading as the title.
    for (std::size_t i = 0; i < source.size(); ++i) titles.push_back("Chapter " + std::to_string(i + 1) + ": " + source[i].title);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the converter opens it.
    std::ofstream(folder / "novel.fodt") << manuscript(*library, book, source);

    // The five conversions run side by side, each with a profile of its own: running
    // copies of the converter cannot share one.
    const std::string dir = folder.string();
    // Moving into the folder lets the commands use relative names such as novel.fodt and failed.
    // HOME points there too, so the converter does not touch the user's own home folder.
    std::string convert = "cd '" + dir + "' || exit 1; export HOME='" + dir + "';";
    int n = 0;
    // The text format names its filter and encoding as well, so that the output is UTF-8 whatever
    // the locale.
    for (const char* format : {"docx", "odt", "rtf", "epub", "txt:Text (encoded):UTF8"})
        convert += std::string(" { soffice --headless -env:UserInstallation=file://") + dir + "/profile" +
                   std::to_string(++n) + " --convert-to '" + format + "' --outdir office novel.fodt >/dev/null 2>&1 || echo '" +
                   format + "' >> failed; } &";
    // A plain wait does not report failures of the background commands. Each one therefore adds
    // its format to the file "failed", and the absence of that file is what counts as success.
    ASSERT_TRUE(run_command(convert + " wait; test ! -e failed"))
        << "the office suite's converter is missing or failed for: " << std::ifstream(folder / "failed").rdbuf();

    // This EPUB marks headings and italics with classes of its style sheet only: every
    // section document, the title page's first, gets a numbered heading, the heading
    // line stays as text and the italics are plain.
    std::vector<std::string> numbered;
    // The title page has taken "Chapter 1", so the first real chapter is "Chapter 2" and the
    // fourteenth is "Chapter 15".
    for (std::size_t i = 0; i < source.size(); ++i) numbered.push_back("Chapter " + std::to_string(i + 2));
    struct Case {
        std::string file;
        std::string title;  // the draft's suggested title
        bool italics;       // whether the format carries the book's italics
        // A reference, not a copy: titles and numbered must outlive the cases.
        const std::vector<std::string>& titles;
        bool title_page;    // whether the title page comes in as a short first chapter
    };
    // The expected title depends on the format: docx and epub give the document's own title, while
    // the others fall back to the file name without its ending.
    const std::vector<Case> cases{
        {"novel.docx", "A Study in Scarlet", true, titles, false},
        {"novel.odt", "novel", true, titles, false},
        {"novel.rtf", "novel", true, titles, false},
        {"novel.epub", "A Study in Scarlet", false, numbered, true},
        {"novel.txt", "novel", false, titles, false},
    };
    const uint64_t words = total_words(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir + "/office/" + c.file;
        ASSERT_TRUE(std::filesystem::exists(path));
        ImportedBook imported;
        try {
            imported = import_book(path);
        } catch (const CoreError& error) {
            // A format that cannot be imported is recorded and skipped, so the remaining ones are
            // still checked.
            ADD_FAILURE() << error.what();
            continue;
        }
        EXPECT_EQ(imported.title, c.title);
        if (c.title_page) {
            ASSERT_FALSE(imported.chapters.empty());
            EXPECT_EQ(imported.chapters.front().title, "Chapter 1");
            // The four words are those of "A Study in Scarlet". This chapter is then removed so
            // that the rest line up with the source by index.
            EXPECT_EQ(imported.chapters.front().words, 4u);
            imported.chapters.erase(imported.chapters.begin());
        }
        EXPECT_EQ(titles_of(imported.chapters), c.titles);
        // This must stop the test when it fails, since the loop below uses the source's indexes on
        // the imported chapters.
        ASSERT_EQ(imported.chapters.size(), source.size());
        const uint64_t got = total_words(imported.chapters);
        // The counts are unsigned, so the smaller is taken from the larger to keep the difference
        // from wrapping around. A fiftieth of the source, or 2%, is allowed: for 10000 words that
        // is 200 either way.
        EXPECT_LE(got > words ? got - words : words - got, words / 50) << got << " words against " << words;
        for (std::size_t i = 0; i < source.size(); ++i) {
            SCOPED_TRACE(titles[i]);
            const auto italics = italic_phrases(imported.chapters[i].html);
            // Where the format keeps italics, the phrases must match chapter by chapter. Otherwise
            // there must be none, so italics appearing by mistake fail as well.
            if (c.italics) EXPECT_EQ(italics, italic_phrases(source[i].html));
            else EXPECT_TRUE(italics.empty());
        }
    }
}

}  // namespace
}  // namespace quenbar
