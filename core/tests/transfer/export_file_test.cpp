/*
 * Follows an export from a book in a temporary library to the file on disk, and checks what is
 * left behind when it succeeds, is refused or fails. The fixture opens a new library for each
 * test, adds books straight through the store, and runs exports with one progress object that the
 * test can read or cancel. Runs within a test share that object and the stored author, so the
 * order of steps matters there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/failure.h"
#include "support/temp_dir.h"

#include "transfer/export/export_file.h"
#include "transfer/export/format_info.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::export_ {
namespace {

using testing::failure;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(ExportDefaultFileName, CleansTheTitle) {
    struct Case {
        std::string title;
        ExportFormat format;
        std::string name;
    };
    // Characters that file names can't hold become "-", control characters vanish, and plain
    // spaces and dots are trimmed from the ends, though a no-break space stays. A title with
    // nothing left becomes "manuscript". Trimming comes before the cut to 180 characters: 179
    // letters, a space and "z" lose the "z" and keep the space.
    const std::vector<Case> cases{
        {"/", ExportFormat::markdown, "-.md"},
        {" . . ", ExportFormat::docx, "manuscript.docx"},
        {"", ExportFormat::pdf, "manuscript.pdf"},
        {"a\\b:c*d?e\"f<g>h|i", ExportFormat::html, "a-b-c-d-e-f-g-h-i.html"},
        {"Tab\there\u0085.", ExportFormat::epub, "Tabhere.epub"},
        {"\u00A0Night ", ExportFormat::docx, "\u00A0Night.docx"},
        {std::string(200, 'x'), ExportFormat::markdown, std::string(180, 'x') + ".md"},
        {std::string(179, 'y') + " z", ExportFormat::markdown, std::string(179, 'y') + " .md"},
        {"\u00E9t\u00E9", ExportFormat::epub, "\u00E9t\u00E9.epub"},
    };
    for (const auto& c : cases) EXPECT_EQ(default_file_name(c.title, c.format), c.name) << c.title;
}

class ExportFile : public ::testing::Test {
protected:
    // Stays the first member: the path and the library below are initialised from it, in the order
    // of declaration.
    TempDir dir;
    std::string library_path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(library_path);
    std::shared_ptr<JobProgress> progress = std::make_shared<JobProgress>();

    // Returns the new book's id. The library lock ends with the call, so no test holds it while an
    // export runs.
    std::string add_book(const std::vector<store::NewChapter>& chapters) {
        auto lock = library->lock();
        return store::create_project_tx(lock.connection(), {.title = "Dune", .manuscript_language = "en"}, chapters, 1);
    }

    // Empty when no author was ever stored, which is not the same as a stored empty name.
    std::optional<std::string> stored_author() {
        auto lock = library->lock();
        return store::get_setting(lock.connection(), "export.author");
    }

    ExportOutcome run(const std::string& book, const std::string& path, ExportFormat format = ExportFormat::markdown,
                      const std::string& author = "") {
        return export_file(*library, book, path, format, {author}, progress);
    }
};

TEST_F(ExportFile, CountsChaptersAndStoresTheTrimmedAuthor) {
    // The blank chapter's stored count stands in for words it once had.
    const std::string book = add_book({{"One", "<p>a b</p>", 2}, {"Gap", "<p>\u00A0 </p>", 4}, {"Two", "<p>c</p>", 1}});
    // The progress object isn't replaced between formats, so the counts of 3 below also show that
    // a new run doesn't add to the last one's.
    for (auto format : {ExportFormat::markdown, ExportFormat::html, ExportFormat::epub, ExportFormat::docx}) {
        SCOPED_TRACE(format_info(format).label);
        const std::string path = dir.file("out." + format_info(format).extension);
        const ExportOutcome outcome = run(book, path, format, "  Ada Quill \n");
        EXPECT_EQ(outcome.path, path);
        EXPECT_EQ(outcome.chapters, 2u);
        EXPECT_EQ(outcome.words, 7u);  // the stored total, the skipped chapter's too
        // Progress counts the blank chapter as a step, though the outcome reports only the two
        // that were written.
        EXPECT_EQ(progress->total.load(), 3u);
        EXPECT_EQ(progress->done.load(), 3u);
        EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    }
    EXPECT_EQ(stored_author(), "Ada Quill");
    EXPECT_NE(read_file(dir.file("out.md")).find("*by Ada Quill*"), std::string::npos);
    // An empty author leaves the stored one, and the book has no byline.
    run(book, dir.file("plain.md"), ExportFormat::markdown, "   ");
    EXPECT_EQ(stored_author(), "Ada Quill");
    // Works only because neither the title nor the chapters contain "by ".
    EXPECT_EQ(read_file(dir.file("plain.md")).find("by "), std::string::npos);
}

TEST_F(ExportFile, AuthorFallbackOnlyWithoutAStoredName) {
    EXPECT_EQ(get_author(*library, "  Sys User\t"), "Sys User");
    {
        auto lock = library->lock();
        store::set_setting(lock.connection(), "export.author", "");
    }
    // The presence of the setting decides, not its content: a stored empty name wins over the
    // fallback.
    EXPECT_EQ(get_author(*library, "Sys User"), "");
}

TEST_F(ExportFile, RefusalsWriteNothing) {
    const std::string book = add_book({{"One", "<p>text</p>", 1}});
    const std::string empty = add_book({{"One", "<p> </p>", 0}, {"Two", "", 0}});
    const std::string out = dir.file("kept.epub");
    // Old content at the target shows that a refused export leaves an existing file as it was.
    write_file(out, "old");

    // Set before the run starts, so no chapter is done. The flag must be cleared afterwards, or
    // the refusals below would all read as cancelled.
    progress->cancelled.store(true);
    EXPECT_EQ(failure([&] { run(book, out, ExportFormat::epub); }), "Export cancelled.");
    EXPECT_EQ(progress->done.load(), 0u);
    progress->cancelled.store(false);

    // SQLite keeps its write-ahead log, shared memory and rollback journal beside the database
    // under these suffixes, and overwriting one could damage the library.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_EQ(failure([&] { run(book, library_path + suffix); }),
                  "Choose a different file. This one belongs to the open library.");
    EXPECT_EQ(failure([&] { run(empty, out); }), "No chapters with content to export");
    EXPECT_EQ(failure([&] { run("gone", out); }), "That book isn't in your library anymore.");

    EXPECT_EQ(read_file(out), "old");
    EXPECT_FALSE(std::filesystem::exists(out + ".partial"));
    EXPECT_FALSE(std::filesystem::exists(library_path + ".partial"));
    EXPECT_FALSE(stored_author());
}

TEST_F(ExportFile, AReadOnlyFolderGivesTheFileError) {
    const std::string book = add_book({{"One", "<p>text</p>", 1}});
    const std::string folder = dir.file("locked");
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0555);
    // The superuser passes over permission bits but not the immutable flag.
    if (::geteuid() == 0) testing::run("chattr +i '" + folder + "' 2>&1");
    // The immutable flag has to go first, because chmod fails while it is set. Both the skip and
    // the normal end call this, so that the folder can be removed again.
    const auto unlock = [&] {
        if (::geteuid() == 0) testing::run("chattr -i '" + folder + "' 2>&1");
        ::chmod(folder.c_str(), 0755);
    };
    if (::access(folder.c_str(), W_OK) == 0 && ::geteuid() != 0) {
        unlock();
        GTEST_SKIP() << "the folder stays writable here";
    }
    for (auto format : {ExportFormat::docx, ExportFormat::markdown}) {
        try {
            run(book, folder + "/book." + format_info(format).extension, format);
            // Records the failure without returning; FAIL() would leave the test before unlock
            // runs.
            ADD_FAILURE() << "no failure";
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), CoreError::Kind::Io);
            // Only the opening is compared, since the text in the brackets comes from the case at
            // hand.
            EXPECT_EQ(error.message().rfind("The file couldn't be read or written (", 0), 0u) << error.message();
        }
    }
    unlock();
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace quenbar::export_
