// The first run through the app's bindings over the real shared library: the
// answers and the first book, the checklist across a reopening, and the profile.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Checks what a writer's first answers lead to: a book with its opening screen, a checklist card
// and a writing profile. The answers are filled in on the client side, and the helps derived from
// them are put back into the same structure before the book is made. Creating that book is what
// ends the first run, and the daily goal then shows up in the stored profile.
class LibraryFirstRunTest : public LibraryFixture {};

TEST_F(LibraryFirstRunTest, TheFirstBookEndsTheFirstRun) {
    EXPECT_TRUE(library->firstRunDue());
    FirstRunAnswers answers;
    answers.process = WritingProcess::planner;
    answers.genres = {"Fantasy", "Other"};
    answers.manuscriptLanguage = "en";
    answers.dailyGoal = 600;
    // The helps are worked out from the wanted support and the writing process, so the process has
    // to be set before this line.
    answers.aids = bindings::firstRunHelps({SupportWanted::improve}, answers.process);
    EXPECT_TRUE(answers.aids.proofread);
    const FirstBook book = library->firstRunBook(answers, bindings::firstRunStarterBible());
    EXPECT_EQ(book.stage, Stage::plan);
    EXPECT_EQ(book.screenId, "outline:board");
    // No title was answered, so the book gets a default one, and the chosen genres are joined into
    // one text.
    EXPECT_EQ(book.project.title, "Untitled Novel");
    EXPECT_EQ(book.project.genre, "Fantasy, Other");
    EXPECT_FALSE(library->firstRunDue());
    EXPECT_EQ(library->firstRunWritingProfile().dailyGoal, 600u);
    EXPECT_EQ(bindings::firstRunReadyStep(answers).rows[3].value, "600 words");
}

TEST_F(LibraryFirstRunTest, ADismissedChecklistStaysGoneAfterReopening) {
    GettingStarted card = library->firstRunGettingStarted();
    EXPECT_EQ(card.title, "Getting Started");
    EXPECT_EQ(card.progressLabel, "0/3 done");
    card = library->firstRunMarkStep(ChecklistStepId::writeChapter, true);
    EXPECT_EQ(card.progressLabel, "1/3 done");
    library->firstRunChecklistDismiss();
    // Closing and opening the same file drops whatever was in memory, so the card below must come
    // from what was saved.
    library.reset();
    library.emplace((folder / "library.sqlite").string());
    card = library->firstRunGettingStarted();
    EXPECT_FALSE(card.visible);
    // Dismissing hides the card but keeps the finished step.
    EXPECT_EQ(card.progressLabel, "1/3 done");
}

TEST_F(LibraryFirstRunTest, TheProfileSavesAndAppliesToABook) {
    const WritingProfile profile = library->firstRunSaveProfile(WriterType::hobbyist, std::nullopt,
                                                                {SupportWanted::draft}, 0);
    EXPECT_EQ(profile.rows[0].value, "Hobbyist");
    EXPECT_EQ(profile.rows[2].value, "Help me keep writing");
    const ProjectSummary mine = library->libraryCreateProject("Mine");
    FirstRunAnswers answers;
    answers.manuscriptLanguage = "de";
    // Answers can also be applied to a book that exists already, and the returned summary shows
    // the new language.
    EXPECT_EQ(library->firstRunApply(mine.id, answers).manuscriptLanguage, "de");
    // An unknown book id throws instead of being ignored.
    EXPECT_THROW(library->firstRunApply("gone", answers), CoreError);
}

}  // namespace
}  // namespace quenbar
