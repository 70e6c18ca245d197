// Outline cards through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Takes one book's outline through its changes: a card that came with a chapter, a card added by
// hand, then a move, edits and a deletion. Edits return the changed card, while order is checked
// by fetching the outline again.
class LibraryOutlineTest : public LibraryFixture {};

TEST_F(LibraryOutlineTest, CardsAreEditedMovedAndUnlinkedAcrossTheInterface) {
    const auto book = library->libraryCreateProject("Book");
    // An added chapter brings its own card, linked from the start.
    const auto chapter = library->libraryAddChapter(book.id, "The Keeper", std::nullopt);
    const auto board = library->outlineView(book.id);
    ASSERT_EQ(board.cards.size(), 1u);
    EXPECT_EQ(board.cards[0].chapterTitle, chapter.title);
    const auto added = library->outlineAddCard(book.id);
    // The chapter's card is already there, so the new one is numbered 2.
    EXPECT_EQ(added.title, "Scene 2");
    library->outlineMoveCard(added.id, 0);
    EXPECT_EQ(library->outlineView(book.id).cards[0].card.id, added.id);
    // board was fetched before the new card was added and moved to the top, so its first entry is
    // still the chapter's card.
    const auto linkedId = board.cards[0].card.id;
    const auto unlinked = library->outlineEditCard(linkedId, CardEdit{CardEdit::chapter{std::nullopt}});
    EXPECT_FALSE(unlinked.chapterId);
    // "a " is trimmed to "a" and merges with the next tag, and the blank one is dropped.
    EXPECT_EQ(library->outlineEditCard(added.id, CardEdit{CardEdit::tags{{"a ", "a", " ", "b"}}}).tags,
              (std::vector<std::string>{"a", "b"}));
    library->outlineDeleteCard(added.id);
    try {
        library->outlineMoveCard(added.id, 0);
        ADD_FAILURE() << "moved a deleted card";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_STREQ(error.what(), "That scene isn't in the outline anymore.");
    }
    // An unknown book gives an empty timeline here and doesn't throw as the move above does.
    EXPECT_EQ(library->outlineViewTimeline("no such book").countLabel, "0 scenes");
    // Unlinking kept the chapter's card, so one scene remains after the other is deleted.
    EXPECT_EQ(library->outlineViewTracks(book.id).summary, "0 threads across 1 scene");
}

TEST(LibraryOutlinePause, APlanFieldWaits800Milliseconds) {
    EXPECT_EQ(bindings::fixedLimit(), 800u);
}

}  // namespace
}  // namespace quenbar
