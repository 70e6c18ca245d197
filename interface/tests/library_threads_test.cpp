// Plot threads and the three-act view through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryThreadsTest : public LibraryFixture {};

TEST_F(LibraryThreadsTest, ThreadsMoveAndLinkAcrossTheInterface) {
    const ProjectSummary book = library->libraryCreateProject("A Study");
    const std::string first = library->libraryChapterRows(book.id).front().id;
    const ChapterSummary second = library->libraryAddChapter(book.id, "Baker Street", std::nullopt);

    EXPECT_FALSE(library->threadAdd(book.id, "   ", "", ""));
    const std::optional<ThreadCard> ring = library->threadAdd(book.id, " The ring ", "Whose is it?", "");
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->title, "The ring");
    EXPECT_EQ(ring->color, "#6366f1");
    const std::string letter = library->threadAdd(book.id, "The letter", "", "#ec4899")->id;

    library->threadSetLinked(second.id, ring->id, true);
    library->threadMove(letter, ThreadStatus::resolved, std::nullopt);
    library->threadMove(ring->id, ThreadStatus::resolved, letter);
    library->threadSave(ring->id, "", "", "");
    library->threadSetStatus(letter, ThreadStatus::abandoned);

    const ThreadBoard board = library->threadsTimeline(book.id);
    ASSERT_EQ(board.sections.size(), 3u);
    ASSERT_EQ(board.sections[1].threads.size(), 1u);
    const ThreadCard& moved = board.sections[1].threads[0];
    EXPECT_EQ(moved.title, "The ring");
    EXPECT_EQ(moved.description, std::nullopt);
    EXPECT_EQ(moved.health, ThreadHealth::closed);
    EXPECT_EQ(moved.chapters, std::vector<uint32_t>{1});
    EXPECT_EQ(board.sections[2].threads.at(0).id, letter);
    EXPECT_EQ(board.chapterIds, (std::vector<std::string>{first, second.id}));
    EXPECT_EQ(board.grid.at(0).cells, (std::vector<bool>{false, true}));

    library->threadDelete(letter);
    try {
        library->threadSetLinked(first, letter, true);
        FAIL() << "linked a deleted thread";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_STREQ(error.what(), "That plot thread isn't in this book anymore.");
    }
}

TEST_F(LibraryThreadsTest, ThreeActsFollowTheChapterActs) {
    const ProjectSummary book = library->libraryCreateProject("A Study");
    const std::string first = library->libraryChapterRows(book.id).front().id;
    library->libraryAddChapter(book.id, "Baker Street", std::nullopt);
    library->chapterSetAct(first, 2);

    const ThreeActs acts = library->matrixThreeActs(book.id);
    ASSERT_EQ(acts.rows.size(), 2u);
    EXPECT_EQ(acts.rows[0].act, std::optional<uint8_t>(2));
    EXPECT_EQ(acts.rows[1].act, std::optional<uint8_t>(1));
    EXPECT_EQ(acts.cards.size(), 3u);
    EXPECT_EQ(acts.markers.size(), 5u);
    EXPECT_THROW(library->matrixThreeActs("gone"), CoreError);
}

}  // namespace
}  // namespace quenbar
