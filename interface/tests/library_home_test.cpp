// The library home and the chapter panel through the app's bindings over the real
// shared library.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Follows what the library home and the chapter panel show as books and chapters change. Edits go
// in through the saving and setting calls, and the lists are then read again, since a list fetched
// earlier is a plain result that does not update itself. The expected labels are computed from the
// saved text, such as word counts and percentages.
class LibraryHomeTest : public LibraryFixture {};

TEST_F(LibraryHomeTest, TheHomeListsBooksAndForgetsTheDismissedCard) {
    EXPECT_TRUE(library->booksHome("").empty);

    const ProjectSummary first = library->libraryCreateProject("First");
    const ProjectSummary second = library->libraryCreateProject("Second");
    const ChapterSummary chapter = library->libraryChapterRows(first.id).front();
    // Books are ordered by their edit time in milliseconds; the save must come later.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    library->librarySaveText(chapter.id, "Words on the page.");

    LibraryHome home = library->booksHome("");
    EXPECT_EQ(home.countLine, "2 projects");
    ASSERT_EQ(home.cards.size(), 2u);
    // The older book comes first because its text was saved after the second book was created.
    EXPECT_EQ(home.cards[0].book.id, first.id);
    EXPECT_EQ(home.cards[1].book.id, second.id);
    ASSERT_TRUE(home.continueWriting);
    EXPECT_EQ(home.continueWriting->bookId, first.id);

    library->booksDismissContinue();
    // Dismissing a card that is already gone must do no harm.
    library->booksDismissContinue();
    home = library->booksHome("");
    EXPECT_FALSE(home.continueWriting);
    EXPECT_TRUE(home.showStats);
}

TEST_F(LibraryHomeTest, TheChapterPanelFollowsStatusActAndTarget) {
    const ProjectSummary book = library->libraryCreateProject("Panel");
    const ChapterSummary one = library->libraryChapterRows(book.id).front();
    const ChapterSummary two = library->libraryAddChapter(book.id, "Two", std::nullopt);
    library->librarySaveText(one.id, "One two three four five.");

    // Act 0 is raised to 1, the lowest act.
    EXPECT_EQ(library->chapterSetAct(two.id, 0).act, 1u);
    EXPECT_EQ(library->chapterSetAct(two.id, 2).act, 2u);
    EXPECT_EQ(library->chapterSetTarget(one.id, 10u).targetWordCount, 10u);

    // Chapter two now sits in act 2, so the list is split by act. Chapter one, which was never
    // given an act, falls into the first group.
    ChapterList list = library->chapterList(book.id);
    EXPECT_TRUE(list.grouped);
    ASSERT_EQ(list.groups.size(), 2u);
    ASSERT_EQ(list.groups[0].chapters.size(), 1u);
    EXPECT_EQ(list.groups[0].chapters[0].label, "1 \u00B7 Chapter 1");
    ASSERT_TRUE(list.groups[0].chapters[0].target);
    // The saved sentence has 5 words against a target of 10, hence 50%.
    EXPECT_EQ(list.groups[0].chapters[0].target->label, "5 / 10w (50%)");
    EXPECT_EQ(list.groups[1].chapters[0].actBadge, "A2");
    EXPECT_EQ(list.bookLabel, "5 words");
    EXPECT_TRUE(list.canDelete);

    // Passing no value removes the target again.
    EXPECT_FALSE(library->chapterSetTarget(one.id, std::nullopt).targetWordCount);
    // An ordinary step to the next status celebrates nothing; reaching the final status below
    // does.
    EXPECT_FALSE(library->chapterNextStatus(one.id).celebration);
    const StatusChange done = library->chapterSetStatus(one.id, ChapterStatus::final);
    ASSERT_TRUE(done.celebration);
    EXPECT_EQ(done.celebration->milestone, Milestone::firstChapterComplete);
    EXPECT_EQ(done.chapter.status, ChapterStatus::final);
    // The statuses run in a circle: the one after final is draft.
    EXPECT_EQ(library->chapterNextStatus(one.id).chapter.status, ChapterStatus::draft);

    library->chapterSetNotes(two.id, "Remember the ring.");
    // A summary of spaces is stored as no summary at all.
    library->chapterSetSummary(two.id, "  ");
    const ChapterDetails details = library->chapterDetails(two.id);
    EXPECT_EQ(details.notes, "Remember the ring.");
    EXPECT_FALSE(details.summary);
    EXPECT_TRUE(details.researchLinks.empty());

    try {
        library->chapterDetails("gone");
        ADD_FAILURE() << "read a chapter that is not there";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_EQ(error.message(), "That chapter isn't in this book anymore.");
    }
}

}  // namespace
}  // namespace quenbar
