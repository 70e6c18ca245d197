// Chapters through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "quenbar/bindings.h"

namespace quenbar {
namespace {

namespace fs = std::filesystem;

Document paragraph(const std::string& text) {
    // One paragraph with a single run and no marks, the plainest document that can be compared as
    // a whole after a round trip.
    return Document{.blocks = {DocBlock{.kind = BlockType{BlockType::paragraph{}}, .containers = {},
                                        .runs = {TextRun{.text = text, .marks = {}}}}}};
}

TEST(LibraryChaptersTest, WriteAChapterAndReadItBack) {
    // The process number keeps test programs that run at the same time out of each other's folder.
    // Whatever an earlier process with the same number left is removed first, so opening the
    // library has to create the folder.
    const fs::path folder = fs::temp_directory_path() / ("quenbar-chapters-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    {
        // The inner block closes the library before its folder is deleted.
        bindings::BookLibrary library((folder / "library.sqlite").string());
        const ProjectSummary book = library.libraryCreateProject("A Study");
        const ChapterSummary chapter = library.libraryAddChapter(book.id, "Opening", std::nullopt);
        // Spaces at the ends are dropped and runs inside are reduced to one, as the title shows
        // after the save.
        library.libraryRenameChapter(chapter.id, "  The   Opening ");

        const Document text = paragraph("In the year 1878 I took my degree.");
        const ChapterSummary saved = library.librarySaveDocument(chapter.id, text);
        EXPECT_EQ(saved.title, "The Opening");
        // The year counts as a word.
        EXPECT_EQ(saved.wordCount, 8u);
        EXPECT_EQ(library.libraryChapterDocument(chapter.id), text);
        EXPECT_EQ(library.historyChapterVersions(chapter.id).size(), 1u);

        // The book came with a chapter of its own, which has to go before the added one is the
        // last.
        for (const auto& other : library.libraryChapterRows(book.id))
            if (other.id != chapter.id) library.libraryDeleteChapter(other.id);
        try {
            library.libraryDeleteChapter(chapter.id);
            ADD_FAILURE() << "deleted the only chapter";
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
            EXPECT_EQ(error.message(), "Can't delete the only chapter");
        }
    }
    fs::remove_all(folder);
}

TEST(LibraryChaptersTest, WordLabelsAndIdentifiers) {
    EXPECT_EQ(bindings::countWordsLabel(1), "1 word");
    EXPECT_EQ(bindings::countWordsLabel(0), "0 words");
    EXPECT_EQ(bindings::countWordsLabel(1234), "1,234 words");
    EXPECT_TRUE(bindings::textsEqual("", ""));
    // Identifiers are compared exactly: a trailing space or a different case makes them unequal.
    EXPECT_FALSE(bindings::textsEqual("id", "id "));
    EXPECT_FALSE(bindings::textsEqual("Id", "id"));
}

}  // namespace
}  // namespace quenbar
