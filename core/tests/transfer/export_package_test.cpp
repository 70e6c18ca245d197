// Every export format of one fixture book, judged by the tools that read such
// files: epubcheck, Python's zipfile and XML parser, pandoc, and the office suite.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "support/temp_dir.h"

#include "transfer/export/export_file.h"
#include "transfer/import/draft.h"
#include "transfer/import/source.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar::export_ {
namespace {

using testing::read_file;
using testing::run;
using testing::TempDir;
using testing::write_file;

// Each piece asks something different of the writers: the lowest heading level, nested marks, a
// link to keep and one to reduce to text, a nested list, a list that starts at 5, code that
// contains a Markdown fence, and a form feed, which XML can't hold. The read-back checks look for
// these exact words, so a change here needs a change there.
constexpr const char* fixture_chapter =
    "<h6>Small heading</h6>"
    "<p>Plain <strong><em>bold italic</em></strong> text with <a href=\"http://example.com/a\">a web link</a> and "
    "<a href=\"javascript:alert(1)\">a script link</a>.</p>"
    "<ul><li><p>Outer item</p><ul><li><p>Inner item</p></li></ul></li><li><p>Second item</p></li></ul>"
    "<blockquote><p>A quoted line.</p></blockquote>"
    "<ol start=\"5\"><li><p>Fifth item</p></li><li><p>Sixth item</p></li></ol>"
    "<pre><code>a ``` fence</code></pre>"
    "<p>Form&#12;feed</p>";

// Prints one line per entry: name, compression, date and time, extra length; then
// "parse-error <name>" for every XML part that does not parse.
constexpr const char* zip_script = R"(
import sys, zipfile, xml.dom.minidom
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist():
    print(i.filename, i.compress_type, '%04d-%02d-%02d %02d:%02d:%02d' % i.date_time, len(i.extra), i.external_attr)
for i in z.infolist():
    if i.filename.endswith(('.xml', '.xhtml', '.opf', '.ncx', '.rels')):
        try:
            xml.dom.minidom.parseString(z.read(i))
        except Exception as e:
            print('parse-error', i.filename, e)
)";

// Each test starts with a fresh library and one English book. A test exports it, or a book of its
// own, with export_to and then hands the file to an outside tool, whose printed output is what
// gets compared.
class ExportPackage : public ::testing::Test {
protected:
    // Declared before the library, which is opened inside it.
    TempDir dir;
    std::shared_ptr<store::Library> library = store::open_library(dir.file("library.sqlite"));
    std::string book;

    void SetUp() override { book = add_book("The Long Night", "en"); }

    // The second of the four chapters is blank, so an export holds three, and "The Second Day"
    // becomes chapter 2 there.
    std::string add_book(const std::string& title, const std::string& language) {
        auto lock = library->lock();
        return store::create_project_tx(lock.connection(), {.title = title, .manuscript_language = language},
                                        {{"The First Night", fixture_chapter, 40},
                                         {"Empty", "<p> </p>", 0},
                                         {"The Second Day", "<p>Morning came late.</p>", 3},
                                         {"The Third Road", "<p>They walked on.</p>", 3}},
                                        1);
    }

    // An empty id means the book from SetUp. The author is the same for all exports, which is why
    // the byline checks can name it.
    std::string export_to(ExportFormat format, const std::string& name, const std::string& id = {}) {
        const std::string path = dir.file(name);
        export_file(*library, id.empty() ? book : id, path, format, {"Ada Quill"}, std::make_shared<JobProgress>());
        return path;
    }

    // Error output is merged in, so a Python failure shows up in the compared text instead of
    // passing as an empty list.
    std::string zip_entries(const std::string& path) {
        write_file(dir.file("entries.py"), zip_script);
        return run("python3 '" + dir.file("entries.py") + "' '" + path + "' 2>&1");
    }

    // One member's text.
    static std::string member(const std::string& path, const std::string& name) {
        // Written with sys.stdout.write because print would add a newline the member doesn't have.
        // If the member is missing, the result is Python's traceback, which then fails the search
        // made in it.
        return run("python3 -c \"import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())\" '" +
                   path + "' '" + name + "' 2>&1");
    }

    // The line zip_script prints for an entry as the writer must make it: method 0 is stored and 8
    // is deflated, the date is the earliest a zip can hold, and there is no extra field and no
    // file attribute. A fixed date keeps the time of the export out of the file.
    static std::string entry(const std::string& name, int method) {
        return name + " " + std::to_string(method) + " 1980-01-01 00:00:00 0 0\n";
    }
};

// Pandoc's Markdown of a file, one paragraph a line.
std::string pandoc(const std::string& from, const std::string& path) {
    // Without --wrap=none pandoc would break long lines, and a phrase searched for could be split
    // in two.
    return run("pandoc -f " + from + " -t markdown --wrap=none '" + path + "' 2>&1");
}

// Word carries no links; the other formats keep the web link.
void expect_book_read_back(const std::string& markdown, const std::string& format) {
    SCOPED_TRACE(format + ":\n" + markdown);
    for (const char* text : {"The First Night", "The Second Day", "The Third Road", "Morning came late.",
                             "***bold italic***", "Fifth item", "A quoted line.", "Inner item"})
        EXPECT_NE(markdown.find(text), std::string::npos) << text;
    // Compares two truths, so it fails both when a format loses the link and when the Word file
    // gains one.
    EXPECT_EQ(markdown.find("[a web link](http://example.com/a)") != std::string::npos, format != "docx");
    // The script link is plain text.
    EXPECT_EQ(markdown.find("javascript"), std::string::npos);
    // The link's words must survive, even though its target is gone.
    EXPECT_NE(markdown.find("a script link."), std::string::npos);
    // The blank chapter leaves no title behind either.
    EXPECT_EQ(markdown.find("Empty"), std::string::npos);
}

TEST_F(ExportPackage, EpubPassesEpubcheckWithEntriesInOrder) {
    const std::string path = export_to(ExportFormat::epub, "book.epub");
    // The package installs the checker as a link to a jar; run through java it works
    // where no jar handler is registered.
    const std::string check = run("java -jar \"$(readlink -f \"$(command -v epubcheck)\")\" '" + path + "' 2>&1");
    EXPECT_NE(check.find("No errors or warnings detected"), std::string::npos) << check;

    // The whole output is compared, so a missing, extra or misplaced entry fails, and so does a
    // "parse-error" line. Chapter files are numbered without a gap, 001 to 003, although the blank
    // chapter stands second in the book.
    EXPECT_EQ(zip_entries(path), entry("mimetype", 0) + entry("META-INF/container.xml", 8) +
                                     entry("OEBPS/style.css", 8) + entry("OEBPS/title.xhtml", 8) +
                                     entry("OEBPS/chapter-001.xhtml", 8) + entry("OEBPS/chapter-002.xhtml", 8) +
                                     entry("OEBPS/chapter-003.xhtml", 8) + entry("OEBPS/nav.xhtml", 8) +
                                     entry("OEBPS/toc.ncx", 8) + entry("OEBPS/content.opf", 8));
    // "mimetype" stored first, right after its local header: readers sniff it there.
    EXPECT_EQ(read_file(path).substr(30, 28), "mimetypeapplication/epub+zip");

    const std::string markdown = pandoc("epub", path);
    expect_book_read_back(markdown, "epub");
    EXPECT_NE(markdown.find("###### Small heading"), std::string::npos);
}

TEST_F(ExportPackage, DocxEntriesPartsAndPandoc) {
    const std::string path = export_to(ExportFormat::docx, "book.docx");
    EXPECT_EQ(zip_entries(path), entry("[Content_Types].xml", 8) + entry("_rels/.rels", 8) +
                                     entry("word/_rels/document.xml.rels", 8) + entry("word/document.xml", 8) +
                                     entry("word/styles.xml", 8) + entry("docProps/core.xml", 8) +
                                     entry("docProps/app.xml", 8));
    const std::string markdown = pandoc("docx", path);
    expect_book_read_back(markdown, "docx");
    // Word lists are numbered text, as the manuscript format writes them.
    EXPECT_NE(markdown.find("5\\. Fifth item"), std::string::npos);
    // Pandoc escapes the dot because the number is ordinary text at the start of a paragraph; a
    // real Word list would come back without the backslash.
    EXPECT_NE(markdown.find("6\\. Sixth item"), std::string::npos);
    // A heading inside a chapter comes back as bold text, so that it can't be taken for a chapter
    // title.
    EXPECT_NE(markdown.find("**Small heading**"), std::string::npos);
    EXPECT_NE(markdown.find("by Ada Quill"), std::string::npos);
}

TEST_F(ExportPackage, HtmlAndMarkdownReadBackInPandoc) {
    const std::string html = pandoc("html", export_to(ExportFormat::html, "book.html"));
    expect_book_read_back(html, "html");
    // Here the list is a real one that keeps its start number, and the two spaces are pandoc's own
    // list layout.
    EXPECT_NE(html.find("5.  Fifth item"), std::string::npos);

    const std::string markdown = pandoc("markdown", export_to(ExportFormat::markdown, "book.md"));
    expect_book_read_back(markdown, "markdown");
    EXPECT_NE(markdown.find("5.  Fifth item"), std::string::npos);
    // Headings inside a chapter are moved two levels down to stay below the chapter's title, so an
    // h6 gets eight signs.
    EXPECT_NE(markdown.find("######## Small heading"), std::string::npos);
    // The three backticks would end a fence of the same length, so this also shows that the writer
    // chose a longer one.
    EXPECT_NE(markdown.find("a ``` fence"), std::string::npos);
}

TEST_F(ExportPackage, WordPagesInTheOfficeSuite) {
    const std::string path = export_to(ExportFormat::docx, "pages.docx");
    // A profile of its own keeps the office suite away from the user's settings and from an
    // instance that is already running.
    const std::string profile = "file://" + dir.file("office-profile");
    // The converter writes to the current directory, hence the cd. Its output is thrown away, so
    // the check that the PDF exists is what reports a failed conversion.
    run("cd '" + dir.path().string() + "' && soffice -env:UserInstallation=" + profile +
        " --headless --convert-to pdf pages.docx >/dev/null 2>&1");
    const std::string pdf = dir.file("pages.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // One page's text, counted from 1, by giving the same number as first and last page.
    const auto page = [&](int n) {
        const std::string number = std::to_string(n);
        return run("pdftotext -f " + number + " -l " + number + " '" + pdf + "' - 2>&1");
    };
    EXPECT_NE(page(1).find("The Long Night"), std::string::npos);
    EXPECT_NE(page(1).find("by Ada Quill"), std::string::npos);
    // The first chapter must not share the title page.
    EXPECT_NE(page(2).find("The First Night"), std::string::npos);
    const std::string pages = run("pdftotext '" + pdf + "' - 2>&1");
    // Each chapter title starts a page: a form feed ends the page before it.
    for (const char* title : {"The Second Day", "The Third Road"}) {
        const auto at = pages.find(title);
        ASSERT_NE(at, std::string::npos) << title;
        // Looks back from the title over newlines and spaces. In "came late.\n\f\nThe Third Road"
        // both searches stop at the form feed; with text between the page end and the title, the
        // first would stop at that text and the positions would differ.
        EXPECT_EQ(pages.find_last_not_of("\n ", at - 1), pages.rfind('\f', at - 1)) << title;
    }
}

TEST_F(ExportPackage, RightToLeftBook) {
    const std::string hebrew = add_book("ספר", "he");
    const std::string html = read_file(export_to(ExportFormat::html, "he.html", hebrew));
    EXPECT_NE(html.find("<html lang=\"he\" dir=\"rtl\">"), std::string::npos);

    const std::string epub = export_to(ExportFormat::epub, "he.epub", hebrew);
    // The five documents are joined so that one pass can look at their root elements.
    std::string documents;
    for (const char* name : {"title", "chapter-001", "chapter-002", "chapter-003", "nav"})
        documents += member(epub, std::string("OEBPS/") + name + ".xhtml");
    const std::regex root("<html [^>]*>");
    int roots = 0;
    for (auto it = std::sregex_iterator(documents.begin(), documents.end(), root); it != std::sregex_iterator(); ++it) {
        ++roots;
        EXPECT_NE(it->str().find("dir=\"rtl\""), std::string::npos) << it->str();
    }
    // Guards the loop above, which would pass without a match if a member were missing or had no
    // root element.
    EXPECT_EQ(roots, 5);
    // The spine has a direction of its own, which sets the way pages turn; the direction of the
    // text in the documents doesn't cover it.
    EXPECT_NE(member(epub, "OEBPS/content.opf").find("<spine toc=\"ncx\" page-progression-direction=\"rtl\">"),
              std::string::npos);
}

TEST_F(ExportPackage, RightToLeftWordFileOpensRightToLeftInTheOfficeSuite) {
    std::string arabic;
    {
        auto lock = library->lock();
        arabic = store::create_project_tx(
            lock.connection(), {.title = "الليل", .manuscript_language = "ar"},
            {{"الفصل الأول", "<p>كانت المدينة <em>القديمة</em> هادئة في الليل.</p><p>والنجوم <strong>تلمع</strong>.</p>", 8}},
            1);
    }
    const std::string path = export_to(ExportFormat::docx, "ar.docx", arabic);
    const std::string xml = member(path, "word/document.xml");
    // Counts how often a piece of text occurs, moving on by one character after each match.
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // Equal counts stand for one direction mark in each paragraph's properties, and the next line
    // does the same for runs.
    EXPECT_EQ(count(xml, "<w:pPr>"), count(xml, "<w:bidi/>"));
    EXPECT_EQ(count(xml, "<w:r>"), count(xml, "<w:rtl/>"));
    // Word takes italic and bold for Arabic and Hebrew from the complex-script twins iCs and bCs;
    // with only w:i and w:b the text would show upright and light.
    EXPECT_NE(xml.find("<w:i/><w:iCs/>"), std::string::npos);
    EXPECT_NE(xml.find("<w:b/><w:bCs/>"), std::string::npos);
    EXPECT_NE(member(path, "word/styles.xml").find("<w:lang w:val=\"ar\" w:bidi=\"ar\"/>"), std::string::npos);
    // The direction marks must not leak into a left-to-right book.
    const std::string english = member(export_to(ExportFormat::docx, "en.docx"), "word/document.xml");
    EXPECT_EQ(english.find("w:bidi"), std::string::npos);
    EXPECT_EQ(english.find("w:rtl"), std::string::npos);

    // The office suite's own reading: every paragraph runs right to left.
    const std::string profile = "file://" + dir.file("office-profile");
    run("cd '" + dir.path().string() + "' && soffice -env:UserInstallation=" + profile +
        " --headless --convert-to odt ar.docx >/dev/null 2>&1");
    ASSERT_TRUE(std::filesystem::exists(dir.file("ar.odt")));
    const std::string content = member(dir.file("ar.odt"), "content.xml");
    // Maps a paragraph style's name to whether it runs right to left. In an OpenDocument file the
    // direction sits in the style, so a paragraph has to be looked up by the name it refers to.
    std::map<std::string, bool> right_to_left;
    // The lazy match ends at the style's own closing tag; a greedy one would run on and credit
    // this style with a later one's direction.
    const std::regex style(R"re(<style:style style:name="([^"]+)" style:family="paragraph"[^>]*>(.*?)</style:style>)re");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), style); it != std::sregex_iterator(); ++it)
        right_to_left[(*it)[1]] = (*it)[2].str().find("style:writing-mode=\"rl-tb\"") != std::string::npos;
    const std::regex paragraph(R"re(<text:(?:p|h) text:style-name="([^"]+)")re");
    int paragraphs = 0;
    // A name that isn't in the map is added as false, so a paragraph whose style wasn't found
    // fails too.
    for (auto it = std::sregex_iterator(content.begin(), content.end(), paragraph); it != std::sregex_iterator();
         ++it, ++paragraphs)
        EXPECT_TRUE(right_to_left[(*it)[1]]) << (*it)[1] << "\n" << content;
    EXPECT_EQ(paragraphs, 6);  // spacer, title, byline, heading, two paragraphs
}

TEST_F(ExportPackage, WordExportImportsBackWithItsChapters) {
    const std::string path = export_to(ExportFormat::docx, "round.docx");
    const auto draft = import::load_source(ImportSource{ImportSource::file{path}});
    // The lambda returns the chapters by value, so the list is a copy that can be used after read
    // has ended.
    const auto chapters = draft->read([](const import::DraftState& state) { return state.chapters; });
    std::vector<std::string> titles;
    for (const auto& chapter : chapters) titles.push_back(chapter.title);
    // The book's title page must not come back as a chapter, and the blank chapter isn't there to
    // import.
    EXPECT_EQ(titles, (std::vector<std::string>{"The First Night", "The Second Day", "The Third Road"}));
    // Gives one string for each block. Marks split a paragraph into several runs, so the runs are
    // joined before comparing.
    const auto texts = [&](std::size_t chapter) {
        std::vector<std::string> out;
        for (const auto& block : chapters.at(chapter).blocks) {
            std::string text;
            for (const auto& run : block.runs) text += run.text;
            out.push_back(text);
        }
        return out;
    };
    const auto first = texts(0);
    EXPECT_NE(std::find(first.begin(), first.end(), "Plain bold italic text with a web link and a script link."),
              first.end());
    // An exact match, so a spare empty paragraph from a page break or spacer would fail here.
    EXPECT_EQ(texts(1), std::vector<std::string>{"Morning came late."});
    EXPECT_EQ(texts(2), std::vector<std::string>{"They walked on."});
}

}  // namespace
}  // namespace quenbar::export_
