// Find, replace and comments through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "quenbar/bindings.h"

namespace quenbar {
namespace {

namespace fs = std::filesystem;

// Searches and edits a book of two one-paragraph chapters, the second carrying a comment as a mark
// on its text. The helper here builds such a document both for saving and for the expected result,
// so text and marks are compared together. The find test works in sequence: a search over saved
// text, one with a live document, then replacements whose later counts depend on the earlier ones.
Document paragraph(const std::string& text, std::vector<Mark> marks = {}) {
    return Document{.blocks = {DocBlock{.kind = BlockType{BlockType::paragraph{}}, .containers = {},
                                        .runs = {TextRun{.text = text, .marks = std::move(marks)}}}}};
}

class LibraryFindTest : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("quenbar-find-" + std::to_string(::getpid()));
    std::optional<bindings::BookLibrary> library;
    std::string book_id;
    std::vector<std::string> chapter_ids;

    void SetUp() override {
        // An earlier run with the same process id may have left its folder behind.
        fs::remove_all(folder);
        library.emplace((folder / "library.sqlite").string());
        book_id = library->libraryCreateProject("A Study").id;
        // A new book already has its first chapter, so only the second has to be added.
        chapter_ids.push_back(library->libraryChapterRows(book_id).at(0).id);
        chapter_ids.push_back(library->libraryAddChapter(book_id, "Second", std::nullopt).id);
        library->librarySaveDocument(chapter_ids[0], paragraph("The cat sat on the mat."));
        library->librarySaveDocument(chapter_ids[1], paragraph("A cat again.", {Mark{Mark::comment{"c1", "Check"}}}));
    }
    void TearDown() override {
        // The library is closed before its folder is deleted, so the database file is no longer in
        // use.
        library.reset();
        fs::remove_all(folder);
    }
};

TEST_F(LibraryFindTest, FindWithALiveChapterThenReplaceEverywhere) {
    const FindQuery cat{.text = "CAT", .caseSensitive = false};
    EXPECT_EQ(library->findInBook(book_id, cat, std::nullopt).summary, "2 matches across 2 chapters");
    // The live document takes the place of the saved text of its chapter for this search. It has
    // "cat" twice, and with the one in the second chapter the total is 3.
    const LiveChapter live{.chapterId = chapter_ids[0], .document = paragraph("A cat, a cat, unsaved.")};
    const FindResults found = library->findInBook(book_id, cat, live);
    EXPECT_EQ(found.total, 3u);
    EXPECT_EQ(found.chapters.at(0).spans.at(1), (TextSpan{.block = 0, .start = 9, .end = 12}));

    // This works on the saved chapters, not on the live text, so each chapter has one match to
    // replace.
    const auto outcomes = library->findReplaceAll(book_id, cat, "dog");
    ASSERT_EQ(outcomes.size(), 2u);
    // The comment mark stays on the text whose word was replaced.
    EXPECT_EQ(outcomes[1].document, paragraph("A dog again.", {Mark{Mark::comment{"c1", "Check"}}}));
    // One "dog" is found, from the saved sentence. Had the live text been saved by the search,
    // there would be two.
    EXPECT_EQ(library->findReplaceInChapter(chapter_ids[0], FindQuery{.text = "dog", .caseSensitive = true}, "cat")
                  .replaced,
              1u);
}

TEST_F(LibraryFindTest, CommentsAreListedAndRemoved) {
    const CommentList comments = library->commentList(book_id, std::nullopt);
    EXPECT_EQ(comments.countLabel, "1 note");
    ASSERT_EQ(comments.items.size(), 1u);
    // The quote is the text under the mark, here the whole paragraph.
    EXPECT_EQ(comments.items[0].quote, "A cat again.");
    const ChapterSummary after = library->commentRemove(chapter_ids[1], "c1");
    EXPECT_EQ(after.id, chapter_ids[1]);
    EXPECT_EQ(library->commentList(book_id, std::nullopt).countLabel, "0 notes");
    try {
        library->commentRemove("no-such-chapter", "c1");
        ADD_FAILURE() << "removed a comment from a missing chapter";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_EQ(error.message(), "That chapter isn't in this book anymore.");
    }
}

}  // namespace
}  // namespace quenbar
