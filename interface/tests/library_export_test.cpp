// Book export through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Exports a small book to a file and checks the outcome, the progress counters and the author name
// kept for next time. The progress object belongs to the caller and works both ways: the export
// reports its counts through it, and a cancel set on it stops the export. One further test needs
// no library and covers the list of formats and the proposed file name.
class LibraryExportTest : public LibraryFixture {
protected:
    std::string bookWithText(const std::string& title) {
        const std::string book = library->libraryCreateProject(title).id;
        // A new book already has a chapter without text, so this makes a second one.
        const auto chapter = library->libraryAddChapter(book, "One", std::nullopt);
        library->librarySaveDocument(chapter.id, bindings::documentFromHtml("<p>Some words here.</p>"));
        return book;
    }
};

TEST(ExportFormatsBinding, FormatsInOrderAndTheProposedName) {
    std::vector<std::string> extensions;
    for (const auto& info : bindings::exportFormats()) extensions.push_back(info.extension);
    EXPECT_EQ(extensions, (std::vector<std::string>{"docx", "epub", "pdf", "html", "md"}));
    // The colon and the question mark each become a hyphen, while the space between them stays.
    EXPECT_EQ(bindings::exportDefaultFileName("A: B?", ExportFormat::epub), "A- B-.epub");
}

TEST_F(LibraryExportTest, ExportsWithProgressAndRemembersTheAuthor) {
    const std::string book = bookWithText("Night");
    const std::string path = (folder / "night.md").string();
    // Before any export the name passed in is used, with its outer spaces trimmed.
    EXPECT_EQ(library->exportAuthor("  Sys User "), "Sys User");

    bindings::JobProgress progress;
    const ExportOutcome outcome = library->exportFile(book, path, ExportFormat::markdown, {"  Ada  "}, progress);
    EXPECT_EQ(outcome.path, path);
    // The book holds two chapters, but the outcome counts just the one with words in it.
    EXPECT_EQ(outcome.chapters, 1u);
    EXPECT_EQ(outcome.words, 3u);
    // The caller's progress object is still its own after the call.
    EXPECT_EQ(progress.done(), 2u);
    EXPECT_EQ(progress.total(), 2u);
    // The author given to the export now wins over the name passed in, and is stored trimmed.
    EXPECT_EQ(library->exportAuthor("Sys User"), "Ada");
    EXPECT_TRUE(std::filesystem::exists(path));

    bindings::JobProgress cancelled;
    // Cancelling before the call makes the outcome certain, with no race against a running export.
    cancelled.cancel();
    try {
        library->exportFile(book, (folder / "other.md").string(), ExportFormat::epub, {""}, cancelled);
        ADD_FAILURE() << "a cancelled export went through";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "Export cancelled.");
    }
    EXPECT_TRUE(cancelled.isCancelled());
    EXPECT_FALSE(std::filesystem::exists(folder / "other.md"));
}

}  // namespace
}  // namespace quenbar
