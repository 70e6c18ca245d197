// The revision plan through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryRevisionPlanTest : public LibraryFixture {};

TEST(RevisionGoalsBinding, TheFiveGoalsWithTheScreensOfTheirSteps) {
    const auto goals = bindings::revisionGoals();
    ASSERT_EQ(goals.size(), 5u);
    EXPECT_EQ(goals[0].id, "continuity");
    EXPECT_EQ(goals[0].steps[1].screen, "outline:timeline");
}

TEST_F(LibraryRevisionPlanTest, APlanIsReadAndSavedAgainstItsToken) {
    const std::string book = library->libraryCreateProject("First").id;
    EXPECT_FALSE(library->revisionPlan(book));
    const RevisionPlan saved = library->revisionPlanSave(book, RevisionPlan{"editor", {"pacing"}, " Tighten. ", ""});
    EXPECT_EQ(saved.intent, "Tighten.");
    EXPECT_EQ(saved.token.size(), 36u);
    EXPECT_EQ(library->revisionPlan(book), saved);
    try {
        library->revisionPlanSave(book, RevisionPlan{"editor", {}, "", ""});
        ADD_FAILURE() << "a stale save went through";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "A newer plan was saved elsewhere. Reopen the plan before editing.");
    }
    try {
        library->revisionPlan("gone");
        ADD_FAILURE() << "a gone book had a plan";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
    }
}

}  // namespace
}  // namespace quenbar
