// The story and chapter trackers through the app's bindings over the real shared
// library: enumerations, optional filters and argument order as the core reads them.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryTrackersTest : public LibraryFixture {
protected:
    ProjectSummary book;
    std::string chapter;
    void SetUp() override {
        LibraryFixture::SetUp();
        book = library->libraryCreateProject("A Study");
        chapter = library->libraryChapterRows(book.id).front().id;
    }
};

TEST_F(LibraryTrackersTest, BeatSheetTakesTheTextBeforeTheField) {
    library->storyTrackSetChapterBeat(book.id, chapter, "Find the ring", BeatField::emotionShift);
    library->storyTrackPickTemplate(book.id, 2);
    library->storyTrackSetBeatNote(book.id, "Ordeal", "The cab");
    const BeatSheet sheet = library->storyTrackBeatSheet(book.id);
    EXPECT_EQ(sheet.chapters[0].emotionShift, "Find the ring");
    EXPECT_TRUE(sheet.templates[2].selected);
    EXPECT_EQ(sheet.beats[7].note, "The cab");
    library->storyTrackBeatsUpdate(book.id);
    EXPECT_EQ(library->storyTrackBeatSheet(book.id).beats[7].note, "");
}

TEST_F(LibraryTrackersTest, CluesAndThemesWithTheirEdits) {
    const std::string clue = library->storyTrackAddClue(book.id);
    library->storyTrackEditClue(book.id, clue, ClueEdit{ClueEdit::tags{"ring, rache"}});
    for (int i = 0; i < 3; ++i) library->storyTrackCluePayoff(book.id, clue);
    ForeshadowingBoard board = library->storyTrackForeshadowing(book.id, PayoffStatus::pending);
    ASSERT_EQ(board.clues.size(), 1u);
    EXPECT_EQ(board.clues[0].tagsText, "ring, rache");
    library->storyTrackEditClue(book.id, clue, ClueEdit{ClueEdit::status{PayoffStatus::partial}});
    EXPECT_TRUE(library->storyTrackForeshadowing(book.id, PayoffStatus::pending).clues.empty());
    EXPECT_EQ(library->storyTrackForeshadowing(book.id, std::nullopt).clues.size(), 1u);
    library->storyTrackDeleteClue(book.id, clue);

    const std::string theme = library->storyTrackAddTheme(book.id);
    library->storyTrackEditTheme(book.id, theme, ThemeEdit{ThemeEdit::toggleChapter{"Chapter 1"}});
    EXPECT_EQ(library->storyTrackThemes(book.id).themes[0].chapters, std::vector<std::string>{"Chapter 1"});
    library->storyTrackDeleteTheme(book.id, theme);
    EXPECT_TRUE(library->storyTrackThemes(book.id).themes.empty());
    try {
        library->storyTrackEditTheme(book.id, theme, ThemeEdit{ThemeEdit::name{"x"}});
        FAIL() << "edited a deleted theme";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_STREQ(error.what(), "That item is no longer in this book.");
    }
}

TEST_F(LibraryTrackersTest, ChapterBoards) {
    library->chapterBoardSetMood(book.id, chapter, Mood::humorous);
    library->chapterBoardSetMoodIntensity(book.id, chapter, 9);
    library->chapterBoardSetMoodNote(book.id, chapter, "a joke");
    const MoodBoard moods = library->chapterBoardMoods(book.id);
    EXPECT_EQ(moods.rows[0].mood, Mood::humorous);
    EXPECT_EQ(moods.rows[0].badge, "\U0001F604 Humorous \u00b7 9/10");
    library->chapterBoardClearMood(book.id);
    EXPECT_FALSE(library->chapterBoardMoods(book.id).hasMoods);

    library->chapterBoardSetTension(book.id, chapter, 0);
    library->chapterBoardSetTensionNote(book.id, chapter, "quiet");
    const TensionArc arc = library->chapterBoardTension(book.id);
    EXPECT_EQ(arc.rows[0].level, 1);
    EXPECT_EQ(arc.rows[0].note, "quiet");

    library->chapterBoardEditScene(book.id, chapter, ScenePlanEdit{ScenePlanEdit::done{true}});
    library->chapterBoardEditScene(book.id, chapter, ScenePlanEdit{ScenePlanEdit::exitPoint{"Rache"}});
    const ScenePlanner planner = library->chapterBoardScenes(book.id);
    EXPECT_TRUE(planner.rows[0].done);
    EXPECT_EQ(planner.progressLabel, "1/1 planned");
}

}  // namespace
}  // namespace quenbar
