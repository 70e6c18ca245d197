// The findings queue and the editor's decisions through the app's bindings: a
// manual finding, a comment, the queue, a review and a batch of statuses.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryEditorialFindingsTest : public LibraryFixture {};

TEST_F(LibraryEditorialFindingsTest, FindingsFromCreationToBatchDecision) {
    ManuscriptIntake intake;
    intake.title = "Client Novel";
    intake.consent = true;
    const std::string book = library->editorialIntakeCreate(intake, {{"One", "<p>The colour grey.</p>"}});
    const std::string chapter = library->editorialReviewHeader(book).chapters.at(0).id;

    // The quoted word occurs in the chapter text, which gives the finding its place.
    const FindingDetail manual = library->editorialFindingCreate(book, ManualFinding{"Grey", "Spelling.", chapter, "grey"});
    const FindingDetail comment = library->editorialFindingAddComment(book, Passage{chapter, "colour", 0}, "Check.", 1);
    EXPECT_EQ(comment.kindLabel, "Editor comments");

    // Both findings are new, so the filter for unreviewed ones keeps them both. Sorting by
    // severity puts the manual finding before the comment.
    const FindingQueue queue = library->editorialFindingViewQueue(
        book, QueueFilter{"", QueueStatus{QueueStatus::only{ReviewStatus::unreviewed}}, std::nullopt, std::nullopt,
                          "", QueueSort::severityFirst});
    EXPECT_EQ(queue.countLabel, "2 of 2 findings");
    EXPECT_EQ(queue.rows.at(0).findingId, manual.id);

    // The write carries the finding's time of last change as the caller saw it. It is accepted
    // because nothing has touched the finding since it was created.
    const FindingDetail reviewed = library->editorialFindingWriteReview(
        book, manual.id,
        FindingReview{ReviewStatus::confirmed, Severity::major, "Is grey right?", "", "", true,
                      ProposedEditChange{ProposedEditChange::set{0, "gray"}}},
        1, manual.updatedAtMs);
    EXPECT_TRUE(reviewed.approved);
    EXPECT_EQ(reviewed.proposedEdit->after, "gray");
    try {
        // This still passes the time from before the review, so the change is refused and the
        // status stays confirmed. A caller has to use the time from the latest result.
        library->editorialFindingSetStatus(book, manual.id, ReviewStatus::fixed, 1, manual.updatedAtMs);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "This finding changed. Refresh to see the latest review.");
    }
    EXPECT_EQ(library->editorialFindingShow(book, manual.id).status, ReviewStatus::confirmed);
    EXPECT_EQ(library->editorialFindingQueryMail(book, chapter).at(0).label, "Approved for client");

    // The comment is listed twice but counted once, so three ids give two changed findings. Unlike
    // the single change above, the batch takes no time of last change.
    EXPECT_EQ(library->editorialFindingMarkMany(book, {comment.id, manual.id, comment.id}, ReviewStatus::dismissed, 1),
              2u);
    const ChapterIssues issues = library->editorialFindingPerChapter(book, chapter, IssueFilter::decided, {});
    // Dismissed counts as decided, so both findings are listed and none is left open.
    EXPECT_EQ(issues.items.size(), 2u);
    EXPECT_EQ(issues.undecided, 0u);
}

}  // namespace
}  // namespace quenbar
