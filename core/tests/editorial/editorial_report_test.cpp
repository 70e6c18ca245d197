/*
 * Exports the client report of a small review in HTML, CSV, Word and PDF form and checks the
 * results, largely by reading the files back with outside tools such as Python, pandoc, qpdf and
 * pdftotext. The fixture takes in a one-chapter manuscript with nothing to report, so a test must
 * first call approve_one or add_rule, or the export is refused. The write helper then exports to
 * the fixture's directory and hands back the path. The tests need those command-line tools to be
 * installed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "editorial/findings.h"
#include "editorial/manuscript.h"
#include "store/connection.h"
#include "support/editorial_library.h"
#include "support/failure.h"

namespace quenbar::editorial::manuscript {
namespace {

// The library must be declared before the book, because members are initialised in order and the
// book's initialiser calls take_in on it.
struct ReportTest : ::testing::Test {
    testing::EditorialLibrary lib;
    // The angle brackets in the title make the HTML tests show escaping, and the chapter text
    // contains the words that approve_one quotes as evidence.
    std::string book = lib.take_in("Harbour <Lights>", testing::paragraphs_chapters({{"One", {"The colour grey."}}}));

    void approve_one() {
        // The query result ends with a newline, so just the 36 characters of the id are kept; a
        // stray newline would spoil the evidence JSON built below.
        const std::string chapter = lib.sql("SELECT id FROM chapter WHERE project_id='" + book + "'").substr(0, 36);
        auto lock = lib.library->lock();
        // The title starts with an equals sign so that the CSV test can see how a formula-like
        // cell is written. The empty "after" in the proposed edit stands for a deletion, which the
        // reports print as "Delete selected text".
        store::execute(lock.connection(),
                       "INSERT INTO editorial_finding(id,project_id,key,revision,last_seen_revision,title,description,"
                       "category,severity,evidence,suggestion,proposed_edit,status,approved,created_at,updated_at) "
                       "VALUES('f1',?1,'k1',1,1,'=SUM(A1)','Grey or gray?','style','major',?2,'Pick one.',?3,"
                       "'confirmed',1,1,1)",
                       {book,
                        R"([{"chapterId":")" + chapter + R"(","chapterTitle":"One","occurrence":null,"quote":"colour grey"}])",
                        R"({"after":"","before":"grey","evidenceIndex":0})"});
        // This finding also has approved set to 1 but is dismissed. The tests expect it neither in
        // the count nor in the output, so approval alone doesn't put a finding in the report.
        store::execute(lock.connection(),
                       "INSERT INTO editorial_finding(id,project_id,key,revision,last_seen_revision,title,description,"
                       "category,severity,evidence,status,approved,created_at,updated_at) VALUES('f2',?1,'k2',1,1,"
                       "'Private','x','style','minor','[]','dismissed',1,2,2)",
                       {book});
    }
    void add_rule() {
        // The rule is passed with an empty id and with approved false. The HTML and Word tests
        // still expect it in the style sheet section, and the PDF test exports with nothing but
        // this rule.
        findings::save_style_rules(*lib.library, book, {{"", "House", "grey", "gray", "US spelling", false, {}}});
    }
    std::string write(ReportFormat format) {
        const std::string path = lib.dir.file(report_file_name(format));
        export_client_report(*lib.library, book, path, format);
        // A finished export must not leave its ".partial" neighbour behind.
        EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
        return path;
    }
};

TEST_F(ReportTest, EmptyReportIsRefusedAndWritesNothing) {
    const auto handoff = client_handoff(*lib.library, book);
    EXPECT_FALSE(handoff.canExport);
    EXPECT_EQ(handoff.exportNote, "Approve findings or style rules to create a client report.");
    const std::string path = lib.dir.file("r.html");
    EXPECT_EQ(testing::failure([&] { export_client_report(*lib.library, book, path, ReportFormat::html); }),
              "Approve findings or style rules to create a client report.");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    // The report is still empty here, yet the error is about the path. The check that protects the
    // library's own files, including its "-wal" file, therefore comes before the check for
    // approved content.
    EXPECT_EQ(testing::failure([&] { export_client_report(*lib.library, book, lib.path + "-wal", ReportFormat::html); }),
              "Choose a different file. This one belongs to the open library.");
}

TEST_F(ReportTest, HandoffIntroductionAndSending) {
    approve_one();
    // The raw text is 12002 characters long, but the two trailing spaces are trimmed before the
    // limit applies, so it is accepted at exactly 12000. One more real character is refused.
    set_report_introduction(*lib.library, book, std::string(12000, 'i') + "  ");
    EXPECT_EQ(testing::failure([&] { set_report_introduction(*lib.library, book, std::string(12001, 'i')); }),
              "Text must be no longer than 12000 characters.");
    mark_awaiting_client(*lib.library, book);
    // Marking a project that already awaits the client must succeed too and keep the same status.
    mark_awaiting_client(*lib.library, book);
    // Read after the refused introduction, the length is still 12000, so the refusal left the
    // stored text alone.
    EXPECT_EQ(lib.sql("SELECT status,lock_version,length(report_introduction) FROM editorial_project"),
              "awaiting_client|3|12000\n");
    const auto handoff = client_handoff(*lib.library, book);
    // approve_one inserted two rows with approved set; the dismissed one isn't counted.
    EXPECT_EQ(handoff.approved, 1u);
    EXPECT_EQ(handoff.wordFindings, 1u);
    EXPECT_EQ(handoff.approvedLine,
              "Approved findings: 1. Private notes and unreviewed findings stay in your workspace.");
    EXPECT_TRUE(handoff.canExport);
}

TEST_F(ReportTest, HtmlHeadAndElements) {
    approve_one();
    add_rule();
    set_brand_name(*lib.library, "Acme");
    const std::string html = testing::read_file(write(ReportFormat::html));
    // Everything before the first heading is compared as one string, so any change to the markup,
    // the style or the title's escaping has to be made here as well.
    EXPECT_EQ(html.substr(0, html.find("<h1>")),
              "<!doctype html><html lang=\"und\" dir=\"ltr\"><meta charset=\"utf-8\"><title>Harbour &lt;Lights&gt; — "
              "Editorial report</title><style>body{max-width:48rem;margin:3rem auto;padding:0 1.5rem;font:17px/1.6 "
              "Georgia,serif;color:#202124}p{white-space:pre-wrap}h2{margin-block-start:2rem}</style><main>");
    const std::string script = lib.dir.file("elements.py");
    // The script prints the first piece of text after each heading or paragraph start tag, with
    // newlines shown as "|". Clearing the tag afterwards keeps text that follows a closing tag
    // from being credited to that element. The parser decodes character references, so the escaped
    // title comes back with plain angle brackets.
    testing::write_file(script,
                        "import sys, html.parser\n"
                        "class P(html.parser.HTMLParser):\n"
                        "    tag = None\n"
                        "    def handle_starttag(self, tag, attrs):\n"
                        "        self.tag = tag\n"
                        "    def handle_data(self, data):\n"
                        "        if self.tag in ('h1','h2','h3','p'): print(self.tag + ':' + data.replace('\\n', '|'))\n"
                        "        self.tag = None\n"
                        "P().feed(open(sys.argv[1], encoding='utf-8').read())\n");
    // Description, suggestion and proposed edit share one paragraph, parted by blank lines, which
    // show up as "||". The dismissed finding's title, "Private", must not appear.
    EXPECT_EQ(testing::run("python3 " + script + " " + lib.dir.file("editorial-report.html")),
              "h1:Harbour <Lights>\n"
              "p:Acme — Version 1\n"
              "h2:Review findings\n"
              "h3:=SUM(A1)\n"
              "p:Major · Confirmed issue\n"
              "p:Grey or gray?||Pick one.||Proposed edit|Original: grey|Replacement: Delete selected text\n"
              "p:One: colour grey\n"
              "h2:Style sheet\n"
              "h3:grey\n"
              "p:gray\n"
              "p:US spelling\n");
    EXPECT_EQ(html.substr(html.size() - 14), "</main></html>");
    // An empty brand name brings back the default line. This export goes to the same path as the
    // first, so it also shows that an existing report gets replaced.
    set_brand_name(*lib.library, "");
    EXPECT_NE(testing::read_file(write(ReportFormat::html)).find("<p>Quenbar editorial review · Editorial review — Version 1</p>"),
              std::string::npos);
}

TEST_F(ReportTest, CsvReadByPython) {
    approve_one();
    const std::string path = write(ReportFormat::csv);
    const std::string bytes = testing::read_file(path);
    // The file opens with the UTF-8 byte order mark, which is why the Python reader below uses
    // utf-8-sig; with plain utf-8 the mark would stick to the first header cell.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // "Client reply" is the last header cell, and rows are parted by CRLF. The final row has no
    // line break after it.
    EXPECT_NE(bytes.find("\"Client reply\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.back(), '\n');
    // Two rows means the header and the confirmed finding. Its title gains a leading apostrophe,
    // so a spreadsheet treats =SUM(A1) as text instead of working it out.
    EXPECT_EQ(testing::run("python3 -c 'import csv,sys; rows=list(csv.reader(open(sys.argv[1], encoding=\"utf-8-sig\", "
                           "newline=\"\"))); print(len(rows)); print(rows[1][:3]); print(repr(rows[1][4]), repr(rows[1][5]))' " + path),
              "2\n[\"'=SUM(A1)\", 'confirmed', 'major']\n'One: colour grey' ''\n");
}

TEST_F(ReportTest, WordReportReadByPandocInBlockOrder) {
    approve_one();
    add_rule();
    set_brand_name(*lib.library, "Acme");
    // The title paragraph becomes pandoc's document title; the rest follows in block order.
    const std::string path = write(ReportFormat::docx);
    // The grep drops the blank lines pandoc puts between paragraphs. Unlike in the HTML report,
    // each part of the proposed edit is a paragraph of its own here.
    EXPECT_EQ(testing::run("pandoc -f docx -t plain --wrap=none " + path + " | grep -v '^$'"),
              "Acme — Version 1\nReview findings\n=SUM(A1)\nMajor · Confirmed issue\nGrey or gray?\nPick one.\n"
              "Proposed edit\nOriginal: grey\nReplacement: Delete selected text\nOne: colour grey\nStyle sheet\ngrey\n"
              "gray\nUS spelling\n");
    // Only standalone output (-s) carries a title element, so the document title needs this second
    // run.
    EXPECT_EQ(testing::run("pandoc -f docx -t html -s " + path + " | grep -m1 '<title>'"),
              "  <title>Harbour &lt;Lights&gt;</title>\n");
}

TEST_F(ReportTest, PdfIsCleanAndStartsAt78) {
    // A style rule without any finding is enough to allow an export.
    add_rule();
    const std::string path = write(ReportFormat::pdf);
    EXPECT_NE(testing::run("qpdf --check " + path + " 2>&1").find("No syntax or stream encoding errors found"),
              std::string::npos);
    // The first line's text box starts 78 points below the page's top edge: its
    // 22-point baseline stands at 792 - 78 - 22 in the uncompressed page stream.
    const std::string qdf = lib.dir.file("report.qdf");
    // Page streams are normally compressed; the qdf form writes them out as text that grep can
    // search.
    testing::run("qpdf --qdf --object-streams=disable " + path + " " + qdf);
    // The -a flag makes grep treat the PDF as text, and -m2 stops it after two matching lines: the
    // font size, then the text position.
    EXPECT_EQ(testing::run("grep -a -m2 -oE '[0-9.]+ Tf$|1 0 0 1 [0-9.]+ [0-9.]+ Tm' " + qdf), "22 Tf\n1 0 0 1 72 692 Tm\n");
    // pdftotext lists each word with its box, so the first one is the start of the title. Its left
    // edge at 72 must agree with the x position found in the page stream.
    const std::string bbox = testing::run("pdftotext -bbox " + path + " - | grep -m1 '<word'");
    EXPECT_NE(bbox.find(">Harbour<"), std::string::npos) << bbox;
    EXPECT_NE(bbox.find("xMin=\"72.000000\""), std::string::npos) << bbox;
}

}  // namespace
}  // namespace quenbar::editorial::manuscript
