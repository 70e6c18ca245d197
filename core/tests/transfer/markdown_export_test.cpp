/*
 * Checks the Markdown export at two levels: markdown_text, which turns a title and chapter HTML
 * into one string, and export_markdown, which puts a stored book into a file. The fixture creates
 * a SQLite library holding a one-chapter book in a temporary folder, and the tests point exports
 * at files beside it. They cover replacing an old file, refusing paths that belong to the open
 * library, and what is left on disk after a failure. The last test sends a larger sample book
 * through Pandoc and searches the HTML it gives back, so the escaping is judged by a real Markdown
 * reader.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/failure.h"
#include "support/temp_dir.h"

#include "transfer/export/markdown.h"
#include "transfer/sample.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar::export_ {
namespace {

using testing::failure;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(MarkdownText, TitleChaptersAndBlankLines) {
    // Chapter "Two" has no content, yet its heading and the blank line after it are still written.
    EXPECT_EQ(markdown_text("Dune", {{"One", "<p>First.</p><p>Second <em>word</em>.</p>"}, {"Two", ""}}),
              "# Dune\n\n## One\n\nFirst.\n\nSecond *word*.\n\n## Two\n\n");
    // With no chapters the title line and its blank line are the whole output.
    EXPECT_EQ(markdown_text("No chapters", {}), "# No chapters\n\n");
    // Titles are written as stored; text that would read as Markdown is escaped.
    EXPECT_EQ(markdown_text("#1 *Hit*", {{"## Part *one*", "<h2>Act</h2><p>#tag</p><hr><p><strong>b</strong></p>"}}),
              "# #1 *Hit*\n\n## ## Part *one*\n\n## Act\n\n\\#tag\n\n* * *\n\n**b**\n\n");
}

class MarkdownExport : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared: dir must come before library_path,
    // and library_path before library. Destruction runs the other way, so the fixture gives up its
    // library handle before dir goes.
    TempDir dir;
    std::string library_path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(library_path);
    std::string book;

    void SetUp() override {
        // The lock lasts until SetUp returns, so the test bodies start without holding it.
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), store::NewProject{.title = "Dune", .manuscript_language = "en"},
                                        {{"One", "<p>First.</p>", 1}}, 1);
    }
};

TEST_F(MarkdownExport, WritesReplacesAndClearsAStalePartial) {
    const std::string out = dir.file("book.md");
    write_file(out, "old");
    // Leaves a file under the name the export uses for its unfinished output, as an interrupted
    // run might. It must neither block the export nor survive it.
    write_file(out + ".partial", "stale");
    export_markdown(*library, book, out);
    EXPECT_EQ(read_file(out), "# Dune\n\n## One\n\nFirst.\n\n");
    EXPECT_FALSE(std::filesystem::exists(out + ".partial"));
}

TEST_F(MarkdownExport, RefusesTheLibraryAndItsSideFiles) {
    // SQLite keeps its write-ahead log, shared-memory index and rollback journal beside the
    // database under these suffixes. Replacing one while the library is open could damage the
    // database.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        EXPECT_EQ(failure([&] { export_markdown(*library, book, library_path + suffix); }),
                  "Choose a different file. This one belongs to the open library.")
            << suffix;
    }
    // Through another spelling of the same path too.
    EXPECT_EQ(failure([&] { export_markdown(*library, book, dir.file("./library.sqlite-wal")); }),
              "Choose a different file. This one belongs to the open library.");
    // The refusal has to come before the export creates its partial file, or a stray file would
    // stay next to the library.
    EXPECT_FALSE(std::filesystem::exists(library_path + "-journal.partial"));
    // SQLite answers quick_check with the single value "ok" when it finds no damage, so the
    // refused exports left the database whole.
    EXPECT_EQ(store::read_one(library->lock().connection(), "PRAGMA quick_check", {}, store::text_column), "ok");
}

TEST_F(MarkdownExport, FailuresLeaveTheOldFileAndNoPartial) {
    EXPECT_EQ(failure([&] { export_markdown(*library, "missing", dir.file("x.md")); }),
              "That book isn't in your library anymore.");
    // An unknown book id leaves no empty target file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.md")));

    // Caught by hand because the error's kind is compared here, not its message. ADD_FAILURE
    // reports the case where the export returns normally.
    try {
        export_markdown(*library, book, dir.file("no/such/folder/x.md"));
        ADD_FAILURE() << "no failure";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Io);
    }
    // Missing parent folders are not created on the way to the failure.
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));

    // A sibling that cannot be removed stops the export before anything is written.
    const std::string out = dir.file("kept.md");
    write_file(out, "old");
    // A folder with something in it sits at the partial path, and a plain remove fails on a folder
    // that isn't empty.
    std::filesystem::create_directories(out + ".partial/inside");
    EXPECT_THROW(export_markdown(*library, book, out), CoreError);
    EXPECT_EQ(read_file(out), "old");
}

TEST_F(MarkdownExport, SampleBookRendersInPandoc) {
    const auto sample = sample::add_sample_book(*library);
    {
        // The inner block releases the lock before export_markdown is called on the same library.
        auto lock = library->lock();
        const auto first = store::chapter_ids(lock.connection(), sample.book.id).at(0);
        // Puts a paragraph starting with "# " at the very front of the first chapter. Written
        // without an escape, it would open a Markdown heading.
        store::execute(lock.connection(), "UPDATE chapter SET content_html = '<p># 221B Baker Street</p>' || content_html WHERE id = ?1",
                       {first});
    }
    const std::string out = dir.file("scarlet.md");
    export_markdown(*library, sample.book.id, out);
    // Without --wrap=none Pandoc may break long lines at spaces, and the searches below for
    // phrases of several words could miss.
    const std::string html = testing::run("pandoc -f markdown -t html --wrap=none '" + out + "'");

    // The searches start at ">" because Pandoc gives headings an id attribute, so the opening tag
    // is not a bare <h1>.
    EXPECT_NE(html.find(">A Study in Scarlet</h1>"), std::string::npos);
    std::size_t headings = 0;
    // Searching on from at + 1 keeps the loop from finding the same heading again. "<h2" is left
    // open for the id attribute.
    for (auto at = html.find("<h2"); at != std::string::npos; at = html.find("<h2", at + 1)) ++headings;
    EXPECT_EQ(headings, 14u);
    // Pandoc binds "Mr." to the next word with a no-break space.
    EXPECT_NE(html.find(">Mr.\u00a0Sherlock Holmes</h2>"), std::string::npos);
    EXPECT_NE(html.find(">A Continuation of the Reminiscences of John Watson, M.D.</h2>"), std::string::npos);
    EXPECT_NE(html.find("I <em>knew</em> you came from Afghanistan"), std::string::npos);
    // The number sign arrives as ordinary paragraph text, which shows that the escape was written
    // and that Pandoc took it off again.
    EXPECT_NE(html.find("<p># 221B Baker Street</p>"), std::string::npos);
    EXPECT_EQ(html.find("<h1>221B"), std::string::npos);
}

}  // namespace
}  // namespace quenbar::export_
