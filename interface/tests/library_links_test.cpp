// Research links, the sample book and the Markdown export through the app's
// bindings over the real shared library.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "quenbar/bindings.h"

namespace quenbar {
namespace {

namespace fs = std::filesystem;

// Opens a library in a temporary folder, adds the sample book and uses its id for everything
// after: first a research link on the opening chapter, then a Markdown export read back from disk.
// The link calls return the chapter's links after the change, so their results are checked
// directly.
TEST(LibraryLinksTest, SampleBookLinksAndMarkdown) {
    const fs::path folder = fs::temp_directory_path() / ("quenbar-links-" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart; a folder left by an earlier process with the same
    // id is cleared first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        // The inner block closes the library before its folder is removed at the end.
        bindings::BookLibrary library((folder / "library.sqlite").string());
        const SampleOutcome sample = library.sampleBook();
        EXPECT_TRUE(sample.added);
        EXPECT_EQ(sample.book.chapterCount, 14u);
        // A repeated call adds no second copy: it hands back the stored book with the same id.
        const SampleOutcome again = library.sampleBook();
        EXPECT_FALSE(again.added);
        EXPECT_EQ(again.book.id, sample.book.id);

        const std::string chapter = library.libraryChapterRows(sample.book.id).at(0).id;
        auto links = library.chapterBookmarkLink(chapter, " en.wikipedia.org/wiki/Baker_Street ", "Baker Street");
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].url, "https://en.wikipedia.org/wiki/Baker_Street");
        EXPECT_EQ(links[0].label, "Baker Street");
        try {
            library.chapterBookmarkLink(chapter, "httpbin.org", "");
            ADD_FAILURE() << "accepted an address without a scheme";
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
            EXPECT_EQ(error.message(), "Enter a valid URL or leave blank");
        }
        EXPECT_TRUE(library.chapterRemoveLink(chapter, links[0].id).empty());

        const std::string out = (folder / "scarlet.md").string();
        library.libraryExportMarkdown(sample.book.id, out);
        std::ifstream in(out);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first, "# A Study in Scarlet");
        try {
            // This is the write-ahead log that SQLite keeps beside library.sqlite, so an export
            // there would overwrite part of the open database.
            library.libraryExportMarkdown(sample.book.id, (folder / "library.sqlite-wal").string());
            ADD_FAILURE() << "wrote over the library's log";
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        }
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace quenbar
